#include "output/doppler.h"

#include <cmath>

namespace tletrack::cli {

double ReceivedDownlink(double frequency, double range_rate) {
  return frequency * (1.0 - range_rate / kSpeedOfLight);
}

double UplinkToTransmit(double frequency, double range_rate) {
  return frequency * (1.0 + range_rate / kSpeedOfLight);
}

std::optional<long long> WholeHertz(double frequency) {
  if (!std::isfinite(frequency) || std::fabs(frequency) > 1e15) return std::nullopt;
  return std::llround(frequency);
}

}  // namespace tletrack::cli
