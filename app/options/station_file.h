// The station file: latitude and east longitude in degrees, then a third
// number: the height in metres, used by the geodetic station only.
#pragma once

#include <string>

#include "tletrack.h"

namespace tletrack::cli {

enum class StationError {
  none,
  cannot_open,
  not_a_file,  // a directory, say: it opens, but holds no numbers to read
  too_few_numbers,
  latitude_out_of_range,
  height_out_of_range,
};

// Reads the station (latitude and longitude in radians, the height in km, 0
// when the file gives none; the model is left spherical); on failure
// `detail` says why in words. Only a geodetic station needs its height, so
// only then is the third number checked.
StationError ReadStationFile(const std::string& path, Station* station, std::string* detail,
                             bool geodetic = false);

// What the pictures and the station column call a station: its file's name
// without folders and extension ("home" for "~/sites/home.txt").
std::string StationName(const std::string& path);

// Where the options put the observer: the station on the sphere (its
// height dropped) or on the ellipsoid, and whether elevations are the
// apparent ones.
Observer ObserverOf(const Station& station, bool geodetic, bool refraction);

// ReadStationFile and ObserverOf at once, for the modes that need only the
// observer; false with `detail` set when the file cannot be used.
bool ReadObserver(const std::string& path, bool geodetic, bool refraction, Observer* observer,
                  std::string* detail);

}  // namespace tletrack::cli
