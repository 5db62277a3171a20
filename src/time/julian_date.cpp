#include "time/time_scales.h"
#include "tletrack.h"

namespace tletrack {

namespace {
constexpr double kJdOfClockZero = 2440587.5;
}

double JD(std::int64_t b) {
  // Divided in three steps, as the sidereal-time arithmetic expects.
  return kJdOfClockZero + static_cast<double>(b) / 24 / 60 / 60;
}

}  // namespace tletrack
