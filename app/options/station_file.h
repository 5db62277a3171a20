// The station file: latitude and east longitude in degrees, then a third
// number: the height in metres, used by the geodetic station only.
#pragma once

#include <string>
#include <vector>

#include "options/options.h"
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

// A station with the name the station column and the display show.
struct NamedStation {
  std::string name;
  Station station;  // as ReadStationFile leaves it
};

// The centre of a Maidenhead locator's square (4, 6 or 8 characters, either
// case), in degrees; false for anything else.
bool LocatorCentre(const std::string& locator, double* latitude, double* longitude);

// --station's value: LAT,LON[,HEIGHT_M] in degrees and metres, or a
// Maidenhead locator; named by its coordinates ("52.2,0.12") or the
// locator. False with the offending text in `error`.
bool ParseStationText(const std::string& text, bool geodetic, NamedStation* station,
                      std::string* error);

// Every station of a station file, one a line: LAT LON [HEIGHT] [NAME],
// lines that do not start with two numbers taken as remarks. A station's
// name is the rest of its line, else the file's base name (one station) or
// its coordinates as written. A file whose first line holds no station is
// read as ReadStationFile reads it, as one station.
bool ReadStationList(const std::string& path, bool geodetic, std::vector<NamedStation>* stations,
                     std::string* error);

// Every station the options name (`station FILE` and --station, in order),
// as observers; false with the message when one cannot be used.
struct NamedObserver {
  std::string name;
  Observer observer;
};
bool ReadStations(const Options& options, std::vector<NamedObserver>* stations, std::string* error);

}  // namespace tletrack::cli
