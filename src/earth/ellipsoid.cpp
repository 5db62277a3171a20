#include "earth/ellipsoid.h"

#include <cmath>

namespace tletrack::earth {

namespace {
constexpr double degree = model::kDegree;
using model::kPi;
}  // namespace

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

double GeocentricLatitudeOf(double x, double y, double z) {
  const double rho = std::sqrt(x * x + y * y);
  const double satlat = std::atan2(z, rho) / degree;
  return satlat * kPi / 180.0;
}

}  // namespace tletrack::earth
