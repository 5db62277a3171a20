// The clock-time half of thetag alone, for callers that need only the
// Greenwich sidereal angle of a moment: the same value thetag returns.
#pragma once

#include <cstdint>

namespace tletrack {

double GreenwichSiderealAngle(std::int64_t TimeT);

}  // namespace tletrack
