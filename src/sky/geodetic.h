// Geodetic latitude and height above the reference ellipsoid (equatorial
// radius 6378.135 km, flattening 1/298.3) of a point given by its geocentric
// latitude and distance.
#pragma once

namespace tletrack::sky {

constexpr double kEllipsoidRadius = 6378.135;            // km, re
constexpr double kFlattening = 0.003352329869259135;     // f = 1/298.3
constexpr double kGeodeticTolerance = 1e-12;             // rad
constexpr int kGeodeticPassLimit = 50;

struct GeodeticPoint {
  double latitude;  // phis, rad
  double height;    // hs, km along the ellipsoid normal
  int passes;       // passes of the iteration that were run
};

// lat: geocentric latitude (rad); r: distance from the Earth's centre (km).
GeodeticPoint GeodeticOf(double lat, double r);

}  // namespace tletrack::sky
