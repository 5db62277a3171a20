// The station file: latitude and east longitude in degrees, then a third
// number that is read and not used.
#pragma once

#include <string>

namespace tletrack::cli {

struct Station {
  double lat = 0;  // radians, north positive
  double lon = 0;  // radians, east positive
};

enum class StationError {
  none,
  cannot_open,
  not_a_file,  // a directory, say: it opens, but holds no numbers to read
  too_few_numbers,
  latitude_out_of_range,
};

// Reads the station; on failure `detail` says why in words.
StationError ReadStationFile(const std::string& path, Station* station, std::string* detail);

}  // namespace tletrack::cli
