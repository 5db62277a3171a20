#include <cmath>

#include "constants/model_constants.h"
#include "earth/ellipsoid.h"
#include "sky/globe.h"
#include "sky/sky.h"
#include "time/sidereal_angle.h"
#include "time/time_scales.h"
#include "tletrack.h"

namespace tletrack {

namespace sky {

double NormalisedLongitude(double satlon) {
  // Keeps the loops short for any input; globe's own stay within 1.5 turns.
  if (!(std::fabs(satlon) <= 720.0)) satlon = std::fmod(satlon, 360.0);
  satlon += 180.0;
  while (satlon > 360.0) satlon -= 360.0;
  while (satlon < 0.0) satlon += 360.0;
  return satlon - 180.0;
}

}  // namespace sky

namespace {
constexpr double degree = model::kDegree;
using model::kPi;
}  // namespace

namespace sky {

EarthFixedPoint EarthFixedOf(double x, double y, double z, std::int64_t TimeT) {
  EarthFixedPoint p{};
  // thetag(TimeT, 0, 0.0, ...) without its epoch half, which is discarded.
  p.meridian = GreenwichSiderealAngle(TimeT);
  const double satlon = NormalisedLongitude((std::atan2(y, x) - p.meridian) / degree);
  p.lat = GeocentricLatitudeOf(x, y, z);
  p.lon = satlon * kPi / 180.0;
  p.alt = std::sqrt(x * x + y * y + z * z);
  return p;
}

}  // namespace sky

void globe(ZvSatelliteData* SatStat) {
  const sky::EarthFixedPoint p =
      sky::EarthFixedOf(SatStat->x, SatStat->y, SatStat->z, SatStat->TimeT);
  SatStat->meridian = p.meridian;
  SatStat->lat = p.lat;
  SatStat->lon = p.lon;
  SatStat->alt = p.alt;

  const sky::GeodeticPoint foot = sky::GeodeticOf(SatStat->lat, SatStat->alt);
  SatStat->GeodeticLat = foot.latitude;
  SatStat->GeodeticAltitude = foot.height;
}

}  // namespace tletrack
