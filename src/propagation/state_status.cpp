#include "propagation/state_status.h"

#include <cmath>
#include <initializer_list>

#include "earth/ellipsoid.h"

namespace tletrack {

namespace model {

EvaluationStatus StatusOfState(double x, double y, double z, double xdot, double ydot,
                               double zdot) {
  // No point of the ellipsoid lies farther out than its equatorial radius,
  // so a kilometre beyond it the height is positive whatever the iteration's
  // last digits; only closer in (or absurdly far out) is the height needed.
  constexpr double kClear = earth::kEllipsoidRadius + 1.0;
  const double r2 = x * x + y * y + z * z;
  // A finite r2 and a finite sum of the rates mean every component is finite.
  if (r2 > kClear * kClear && r2 < 1.0e200 && std::isfinite(xdot + ydot + zdot)) {
    return EvaluationStatus::ok;
  }
  // The decayed mark, the Earth's centre at rest, as nearly every decayed
  // evaluation gives it: no height to find there.
  if (r2 == 0 && xdot == 0 && ydot == 0 && zdot == 0) return EvaluationStatus::decayed;
  for (const double v : {x, y, z, xdot, ydot, zdot}) {
    if (!std::isfinite(v)) return EvaluationStatus::invalid;
  }
  if (r2 > kClear * kClear && r2 < 1.0e200) return EvaluationStatus::ok;
  const double alt = std::sqrt(r2);
  const double height = earth::GeodeticOf(earth::GeocentricLatitudeOf(x, y, z), alt).height;
  if (!std::isfinite(height)) return EvaluationStatus::invalid;
  if (height <= 0) return EvaluationStatus::decayed;
  return EvaluationStatus::ok;
}

}  // namespace model

}  // namespace tletrack
