// The trackers' Earth: the reference ellipsoid (equatorial radius
// 6378.135 km, flattening 1/298.3), the geocentric latitude of a position
// and the geodetic latitude and height above the ellipsoid. Below both the
// trackers (whose state is down when under the ellipsoid) and the sky.
#pragma once

#include "constants/model_constants.h"

namespace tletrack::earth {

constexpr double kEllipsoidRadius = model::xkmper;    // km, re
constexpr double kFlattening = 0.003352329869259135;  // f = 1/298.3
constexpr double kGeodeticTolerance = 1e-12;          // rad
constexpr int kGeodeticPassLimit = 50;
// Inside this distance from the centre (km) the height is the radial depth.
constexpr double kCoreRadius = 100.0;

struct GeodeticPoint {
  double latitude;  // phis, rad
  double height;    // hs, km along the ellipsoid normal
  int passes;       // passes of the iteration that were run (0 in the core)
};

// lat: geocentric latitude (rad); r: distance from the Earth's centre (km).
GeodeticPoint GeodeticOf(double lat, double r);

// The geocentric latitude globe gives a position (rad).
double GeocentricLatitudeOf(double x, double y, double z);

}  // namespace tletrack::earth
