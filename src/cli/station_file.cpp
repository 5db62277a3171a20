#include "cli/station_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tletrack::cli {

namespace {
constexpr double kDegreesToRadians = 0.017453292519943295;
}

StationError ReadStationFile(const std::string& path, Station* station, std::string* detail) {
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
  double lat = 0, lon = 0, unused = 0;
  const int read = std::fscanf(file.get(), " %lf %lf %lf", &lat, &lon, &unused);
  if (read < 2 || !std::isfinite(lat) || !std::isfinite(lon)) {
    *detail = "station file '" + path + "' must hold a latitude and a longitude in degrees";
    return StationError::too_few_numbers;
  }
  if (lat < -90.0 || lat > 90.0) {
    *detail = "station file '" + path + "': latitude outside -90 to 90 degrees";
    return StationError::latitude_out_of_range;
  }
  station->lat = lat * kDegreesToRadians;
  station->lon = lon * kDegreesToRadians;
  return StationError::none;
}

}  // namespace tletrack::cli
