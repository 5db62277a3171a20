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

namespace {
// The size of a locator's field, square, subsquare and extended square, in
// degrees of longitude; latitude has half of each.
constexpr double kLocatorSteps[] = {20.0, 2.0, 5.0 / 60.0, 0.5 / 60.0};
constexpr std::size_t kLongestStationFile = 1 << 20;

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string::npos) return words;
    const std::size_t end = line.find_first_of(" \t\r", at);
    words.push_back(line.substr(at, end - at));
    if (end == std::string::npos) return words;
    at = end;
  }
}

// What follows the first `count` words of the line, trimmed.
std::string RestAfter(const std::string& line, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t\r", at);
    at = line.find_first_of(" \t\r", at);
    if (at == std::string::npos) return "";
  }
  at = line.find_first_not_of(" \t\r", at);
  if (at == std::string::npos) return "";
  const std::size_t end = line.find_last_not_of(" \t\r");
  return line.substr(at, end - at + 1);
}

// The checks a station file's numbers have, for any source; `where` starts the message.
bool CheckStation(double lat, double lon, double height_m, bool geodetic, const std::string& where,
                  std::string* error) {
  if (!std::isfinite(lat) || !std::isfinite(lon)) {
    *error = where + ": latitude and longitude must be numbers";
    return false;
  }
  if (lat < -90.0 || lat > 90.0) {
    *error = where + ": latitude outside -90 to 90 degrees";
    return false;
  }
  if (geodetic && !(height_m >= kLowestHeight && height_m <= kHighestHeight)) {
    *error = where + ": height outside -1000 to 100000 metres";
    return false;
  }
  return true;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}
}  // namespace

bool LocatorCentre(const std::string& locator, double* latitude, double* longitude) {
  const std::size_t length = locator.size();
  if (length != 4 && length != 6 && length != 8) return false;
  double lon = -180.0, lat = -90.0;
  for (std::size_t pair = 0; pair < length / 2; ++pair) {
    // Letters A-R, digits, letters A-X, digits.
    const bool letters = pair % 2 == 0;
    const int most = pair == 0 ? 18 : letters ? 24 : 10;
    int value[2];
    for (int k = 0; k < 2; ++k) {
      const char c =
          static_cast<char>(std::toupper(static_cast<unsigned char>(locator[2 * pair + k])));
      value[k] = letters ? c - 'A' : c - '0';
      if ((letters && !std::isalpha(static_cast<unsigned char>(c))) ||
          (!letters && !std::isdigit(static_cast<unsigned char>(c))) || value[k] < 0 ||
          value[k] >= most)
        return false;
    }
    lon += value[0] * kLocatorSteps[pair];
    lat += value[1] * kLocatorSteps[pair] / 2;
  }
  // The centre of the smallest square named.
  lon += kLocatorSteps[length / 2 - 1] / 2;
  lat += kLocatorSteps[length / 2 - 1] / 4;
  *latitude = lat;
  *longitude = lon;
  return true;
}

bool ParseStationText(const std::string& text, bool geodetic, NamedStation* station,
                      std::string* error) {
  const std::string where = "invalid --station '" + text + "'";
  double lat = 0, lon = 0, height = 0;
  const std::vector<std::string> parts = Split(text, ',');
  if (parts.size() == 2 || parts.size() == 3) {
    if (!ParseDecimal(parts[0], &lat) || !ParseDecimal(parts[1], &lon) ||
        (parts.size() == 3 && !ParseDecimal(parts[2], &height))) {
      *error = where + " (expected LAT,LON[,HEIGHT_M] in degrees and metres)";
      return false;
    }
    station->name = parts[0] + "," + parts[1];
  } else if (LocatorCentre(text, &lat, &lon)) {
    station->name = text;
  } else {
    *error = where +
             " (expected LAT,LON[,HEIGHT_M] in degrees and metres, or a Maidenhead locator of "
             "4, 6 or 8 characters)";
    return false;
  }
  if (!CheckStation(lat, lon, height, geodetic, where, error)) return false;
  station->station = {lat * kDegree, lon * kDegree, height / 1000.0, StationModel::spherical};
  return true;
}

bool ReadStationList(const std::string& path, bool geodetic, std::vector<NamedStation>* stations,
                     std::string* error) {
  // The file's own faults (missing, a folder, no numbers) as ever.
  Station first;
  if (ReadStationFile(path, &first, error, geodetic) != StationError::none) return false;
  std::string text;
  {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                               &std::fclose);
    char buffer[4096];
    std::size_t n = 0;
    while (file && (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
      text.append(buffer, n);
      if (text.size() > kLongestStationFile) {
        *error = "station file '" + path + "' is longer than 1 MiB";
        return false;
      }
    }
  }
  std::vector<NamedStation> found;
  bool named = false;  // the file's only station has a name of its own
  const std::vector<std::string> lines = Split(text, '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> words = Words(lines[i]);
    double lat = 0, lon = 0, height = 0;
    if (words.size() < 2 || !ParseDecimal(words[0], &lat) || !ParseDecimal(words[1], &lon)) {
      if (i == 0) break;  // not a station a line: the file's one station
      continue;
    }
    const bool has_height = words.size() >= 3 && ParseDecimal(words[2], &height);
    const std::string where = "station file '" + path + "' line " + std::to_string(i + 1);
    if (!CheckStation(lat, lon, height, geodetic, where, error)) return false;
    NamedStation station;
    station.name = RestAfter(lines[i], has_height ? 3 : 2);
    named = !station.name.empty();
    if (!named) station.name = words[0] + "," + words[1];
    station.station = {lat * kDegree, lon * kDegree, height / 1000.0, StationModel::spherical};
    found.push_back(station);
  }
  if (found.empty()) {
    found.push_back({"", first});
    named = false;
  }
  // A file of one unnamed station goes by the file's name.
  if (found.size() == 1 && !named) found[0].name = StationName(path);
  stations->insert(stations->end(), found.begin(), found.end());
  return true;
}

bool ReadStations(const Options& options, std::vector<NamedObserver>* stations,
                  std::string* error) {
  for (const StationArgument& argument : options.stations) {
    std::vector<NamedStation> named;
    if (argument.file) {
      if (!ReadStationList(argument.text, options.geodetic, &named, error)) return false;
    } else {
      NamedStation station;
      if (!ParseStationText(argument.text, options.geodetic, &station, error)) return false;
      named.push_back(station);
    }
    for (const NamedStation& s : named) {
      stations->push_back({s.name, ObserverOf(s.station, options.geodetic, options.refraction)});
    }
  }
  return true;
}

}  // namespace tletrack::cli
