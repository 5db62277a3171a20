// Look angles from a geodetic station worked out from first principles, to
// check the library against: the station's up as the normalised gradient of
// the ellipsoid x²/a² + y²/a² + z²/b² at its foot point, east as z × up,
// north as up × east, and the object turned out of the inertial frame by the
// record's own sidereal angle.
#pragma once

#include <cmath>

#include "tletrack.h"

namespace tletrack::testing_support {

struct IndependentLookAngles {
  double azimuth, elevation, range;  // rad, rad, km
};

inline IndependentLookAngles IndependentLook(double lat, double lon, double height_km,
                                             const ZvSatelliteData& evaluated) {
  const double a = 6378.137, b = a * (1 - 1 / 298.257223563);
  const double e2 = 1 - (b * b) / (a * a);
  const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
  const double fx = n * std::cos(lat) * std::cos(lon);
  const double fy = n * std::cos(lat) * std::sin(lon);
  const double fz = n * (b * b) / (a * a) * std::sin(lat);
  double ux = fx / (a * a), uy = fy / (a * a), uz = fz / (b * b);
  const double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
  ux /= ul, uy /= ul, uz /= ul;
  const double sx = fx + height_km * ux, sy = fy + height_km * uy, sz = fz + height_km * uz;
  double ex = -uy, ey = ux;
  const double en = std::hypot(ex, ey);
  ex /= en, ey /= en;
  const double nx = -uz * ey, ny = uz * ex, nz = ux * ey - uy * ex;
  const double c = std::cos(evaluated.meridian), s = std::sin(evaluated.meridian);
  const double rx = evaluated.x * c + evaluated.y * s, ry = -evaluated.x * s + evaluated.y * c;
  const double dx = rx - sx, dy = ry - sy, dz = evaluated.z - sz;
  IndependentLookAngles look{};
  look.range = std::sqrt(dx * dx + dy * dy + dz * dz);
  look.elevation = std::asin((dx * ux + dy * uy + dz * uz) / look.range);
  look.azimuth = std::atan2(dx * ex + dy * ey, dx * nx + dy * ny + dz * nz);
  return look;
}

}  // namespace tletrack::testing_support
