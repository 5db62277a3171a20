#include <algorithm>
#include <cmath>

#include "sky/geodetic.h"
#include "tletrack.h"

namespace tletrack {

namespace sky {

GeodeticPoint GeodeticOf(double lat, double r) {
  constexpr double re = kEllipsoidRadius;
  constexpr double f = kFlattening;
  // Fixed-point iteration on the geocentric latitude phips of the foot point.
  const double del = lat;
  double phips = lat;
  GeodeticPoint point{};
  while (point.passes < kGeodeticPassLimit) {
    ++point.passes;
    const double lastphips = phips;
    const double esq = 2 * f - f * f;
    const double cosphips = std::cos(phips);
    const double rc = re * std::sqrt((1 - esq) / (1 - esq * cosphips * cosphips));
    const double phis = std::atan(std::tan(phips) / (1 - f) / (1 - f));
    const double sindel = std::sin(phis - phips);
    // Only points within some 21 km of the centre can push the root and the
    // arcsine out of range, or divide by r = 0; they stay under the surface.
    const double hs = std::sqrt(std::max(0.0, r * r - rc * rc * sindel * sindel)) -
                      rc * std::cos(phis - phips);
    const double delphips =
        r > 0 ? std::asin(std::clamp(sindel * hs / r, -1.0, 1.0)) : 0.0;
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

void globe(ZvSatelliteData* SatStat) {
  const double x = SatStat->x;
  const double y = SatStat->y;
  const double z = SatStat->z;
  const double rho = std::sqrt(x * x + y * y);
  const double satlat = std::atan2(z, rho) / degree;

  double ds50 = 0, dummy1 = 0, dummy2 = 0;
  SatStat->meridian = thetag(SatStat->TimeT, 0, 0.0, &ds50, &dummy1, &dummy2);

  double satlon = (std::atan2(y, x) - SatStat->meridian) / degree;
  satlon += 180.0;
  while (satlon > 360.0) satlon -= 360.0;
  while (satlon < 0.0) satlon += 360.0;
  satlon -= 180.0;

  SatStat->lat = satlat * kPi / 180.0;
  SatStat->lon = satlon * kPi / 180.0;
  SatStat->alt = std::sqrt(x * x + y * y + z * z);

  const sky::GeodeticPoint foot = sky::GeodeticOf(SatStat->lat, SatStat->alt);
  SatStat->GeodeticLat = foot.latitude;
  SatStat->GeodeticAltitude = foot.height;
}

}  // namespace tletrack
