#include <cmath>
#include <initializer_list>

#include "propagation/state_status.h"
#include "sky/globe.h"
#include "tletrack.h"

namespace tletrack {

namespace model {

EvaluationStatus StatusOfState(double x, double y, double z, double xdot, double ydot,
                               double zdot) {
  for (const double v : {x, y, z, xdot, ydot, zdot}) {
    if (!std::isfinite(v)) return EvaluationStatus::invalid;
  }
  // No point of the ellipsoid lies farther out than its equatorial radius,
  // so a kilometre beyond it the height is positive whatever the iteration's
  // last digits; only closer in (or absurdly far out) is the height needed.
  constexpr double kClear = sky::kEllipsoidRadius + 1.0;
  const double r2 = x * x + y * y + z * z;
  if (r2 > kClear * kClear && r2 < 1.0e200) return EvaluationStatus::ok;
  const double alt = std::sqrt(r2);
  const double height = sky::GeodeticOf(sky::GeocentricLatitudeOf(x, y, z), alt).height;
  if (!std::isfinite(height)) return EvaluationStatus::invalid;
  if (height <= 0) return EvaluationStatus::decayed;
  return EvaluationStatus::ok;
}

}  // namespace model

EvaluationStatus StatusOf(const ZvSatelliteData& evaluated) {
  const ZvSatelliteData& s = evaluated;
  for (const double v : {s.x, s.y, s.z, s.xdot, s.ydot, s.zdot, s.GeodeticAltitude}) {
    if (!std::isfinite(v)) return EvaluationStatus::invalid;
  }
  if (s.GeodeticAltitude <= 0) return EvaluationStatus::decayed;
  return EvaluationStatus::ok;
}

const char* StatusText(EvaluationStatus status) {
  switch (status) {
    case EvaluationStatus::ok: return "ok";
    case EvaluationStatus::decayed: return "decayed";
    case EvaluationStatus::invalid: return "invalid";
  }
  return "invalid";
}

}  // namespace tletrack
