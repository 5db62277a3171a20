// The two halves of the sub-satellite point: the longitude's wrap into
// [-180, 180] degrees and the Earth-fixed place, and (from earth/) the
// geodetic latitude and height above the reference ellipsoid.
#pragma once

#include <cstdint>

#include "earth/ellipsoid.h"

namespace tletrack::sky {

using earth::GeocentricLatitudeOf;
using earth::GeodeticOf;
using earth::GeodeticPoint;
using earth::kCoreRadius;
using earth::kEllipsoidRadius;
using earth::kFlattening;
using earth::kGeodeticPassLimit;
using earth::kGeodeticTolerance;

// A longitude in degrees brought into [-180, 180]; exactly -180 and +180
// are both kept as they are.
double NormalisedLongitude(double satlon);

// The Earth-fixed half of globe, for the look angles: the sidereal angle at
// TimeT, geocentric latitude, east longitude (rad) and distance (km) of an
// inertial position in km.
struct EarthFixedPoint {
  double meridian, lat, lon, alt;
};
EarthFixedPoint EarthFixedOf(double x, double y, double z, std::int64_t TimeT);

}  // namespace tletrack::sky
