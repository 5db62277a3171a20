#include "options/station_file.h"

#include <sys/stat.h>

#include <cctype>
#include <initializer_list>
#include <string>

#include "options/decimal_number.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tletrack::cli {

namespace {
constexpr double kLowestHeight = -1000.0;    // m
constexpr double kHighestHeight = 100000.0;  // m
constexpr std::size_t kLongestWord = 64;

// The leading numbers of the file, separated by white space, in plain
// decimal (no "0x10"); stops at the first word that is not one. Returns how
// many were read.
int ReadNumbers(std::FILE* file, std::initializer_list<double*> values) {
  int read = 0;
  for (double* value : values) {
    std::string word;
    int c = std::fgetc(file);
    while (c != EOF && std::isspace(c)) c = std::fgetc(file);
    while (c != EOF && !std::isspace(c) && word.size() <= kLongestWord) {
      word += static_cast<char>(c);
      c = std::fgetc(file);
    }
    if (!ParseDecimal(word, value)) break;
    ++read;
  }
  return read;
}
}  // namespace

StationError ReadStationFile(const std::string& path, Station* station, std::string* detail,
                             bool geodetic) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                             &std::fclose);
  if (!file) {
    *detail = "cannot open station file '" + path + "': " + std::strerror(errno);
    return StationError::cannot_open;
  }
  struct stat status {};
  if (fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
    *detail = "cannot read station file '" + path + "': " + std::strerror(EISDIR);
    return StationError::not_a_file;
  }
  double lat = 0, lon = 0, height = 0;
  const int read = ReadNumbers(file.get(), {&lat, &lon, &height});
  if (read < 2 || !std::isfinite(lat) || !std::isfinite(lon)) {
    *detail = "station file '" + path + "' must hold a latitude and a longitude in degrees";
    return StationError::too_few_numbers;
  }
  if (lat < -90.0 || lat > 90.0) {
    *detail = "station file '" + path + "': latitude outside -90 to 90 degrees";
    return StationError::latitude_out_of_range;
  }
  if (read < 3) height = 0;
  // From the Dead Sea shore to well above any mountain or balloon.
  if (geodetic && !(height >= kLowestHeight && height <= kHighestHeight)) {
    *detail = "station file '" + path + "': height outside -1000 to 100000 metres";
    return StationError::height_out_of_range;
  }
  *station = {lat * kDegree, lon * kDegree, height / 1000.0, StationModel::spherical};
  return StationError::none;
}

std::string StationName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? path : name;
}

Observer ObserverOf(const Station& station, bool geodetic, bool refraction) {
  Observer observer;
  observer.station = {station.latitude, station.longitude, geodetic ? station.height : 0.0,
                      geodetic ? StationModel::geodetic : StationModel::spherical};
  observer.refraction = refraction;
  return observer;
}

bool ReadObserver(const std::string& path, bool geodetic, bool refraction, Observer* observer,
                  std::string* detail) {
  Station station;
  if (ReadStationFile(path, &station, detail, geodetic) != StationError::none) return false;
  *observer = ObserverOf(station, geodetic, refraction);
  return true;
}

}  // namespace tletrack::cli
