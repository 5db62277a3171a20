#include <cmath>

#include "sky/globe.h"
#include "time/sidereal_angle.h"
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

GeodeticPoint GeodeticOf(double lat, double r) {
  constexpr double re = kEllipsoidRadius;
  constexpr double f = kFlattening;
  GeodeticPoint point{};
  if (r < kCoreRadius) {
    // Near the centre the iteration wanders and can even report a height
    // above ground; depth below the ellipsoid along the radius is all that
    // matters there (the decayed mark, the centre itself, lands here).
    const double esq = 2 * f - f * f;
    const double coslat = std::cos(lat);
    point.latitude = lat;
    point.height = r - re * std::sqrt((1 - esq) / (1 - esq * coslat * coslat));
    return point;
  }
  // Fixed-point iteration on the geocentric latitude phips of the foot point.
  const double del = lat;
  double phips = lat;
  while (point.passes < kGeodeticPassLimit) {
    ++point.passes;
    const double lastphips = phips;
    const double esq = 2 * f - f * f;
    const double cosphips = std::cos(phips);
    const double rc = re * std::sqrt((1 - esq) / (1 - esq * cosphips * cosphips));
    const double phis = std::atan(std::tan(phips) / (1 - f) / (1 - f));
    const double hs = std::sqrt(r * r - rc * rc * std::sin(phis - phips) * std::sin(phis - phips)) -
                      rc * std::cos(phis - phips);
    const double delphips = std::asin(std::sin(phis - phips) * hs / r);
    phips = del - delphips;
    point.latitude = phis;
    point.height = hs;
    // Written so that a NaN ends the loop as well as convergence does.
    if (!(std::fabs(phips - lastphips) > kGeodeticTolerance)) break;
  }
  return point;
}

}  // namespace sky

namespace {
constexpr double degree = 0.017453292519943295;  // radians per degree
constexpr double kPi = 3.141592653589793;
}  // namespace

namespace sky {

double GeocentricLatitudeOf(double x, double y, double z) {
  const double rho = std::sqrt(x * x + y * y);
  const double satlat = std::atan2(z, rho) / degree;
  return satlat * kPi / 180.0;
}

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
  const sky::EarthFixedPoint p = sky::EarthFixedOf(SatStat->x, SatStat->y, SatStat->z, SatStat->TimeT);
  SatStat->meridian = p.meridian;
  SatStat->lat = p.lat;
  SatStat->lon = p.lon;
  SatStat->alt = p.alt;

  const sky::GeodeticPoint foot = sky::GeodeticOf(SatStat->lat, SatStat->alt);
  SatStat->GeodeticLat = foot.latitude;
  SatStat->GeodeticAltitude = foot.height;
}

}  // namespace tletrack
