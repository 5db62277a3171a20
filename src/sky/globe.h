// The two halves of the sub-satellite point: the longitude's wrap into
// [-180, 180] degrees, and the geodetic latitude and height above the
// reference ellipsoid (equatorial radius 6378.135 km, flattening 1/298.3).
#pragma once

#include <cstdint>

namespace tletrack::sky {

constexpr double kEllipsoidRadius = 6378.135;            // km, re
constexpr double kFlattening = 0.003352329869259135;     // f = 1/298.3
constexpr double kGeodeticTolerance = 1e-12;             // rad
constexpr int kGeodeticPassLimit = 50;
// Inside this distance from the centre (km) the height is the radial depth.
constexpr double kCoreRadius = 100.0;

// A longitude in degrees brought into [-180, 180]; exactly -180 and +180
// are both kept as they are.
double NormalisedLongitude(double satlon);

struct GeodeticPoint {
  double latitude;  // phis, rad
  double height;    // hs, km along the ellipsoid normal
  int passes;       // passes of the iteration that were run (0 in the core)
};

// lat: geocentric latitude (rad); r: distance from the Earth's centre (km).
GeodeticPoint GeodeticOf(double lat, double r);

// The Earth-fixed half of globe, for the look angles: the sidereal angle at
// TimeT, geocentric latitude, east longitude (rad) and distance (km) of an
// inertial position in km.
struct EarthFixedPoint {
  double meridian, lat, lon, alt;
};
EarthFixedPoint EarthFixedOf(double x, double y, double z, std::int64_t TimeT);

// The geocentric latitude globe gives a position (rad).
double GeocentricLatitudeOf(double x, double y, double z);

}  // namespace tletrack::sky
