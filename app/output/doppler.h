// Doppler shift of a link to a satellite from its range rate.
#pragma once

#include <optional>

namespace tletrack::cli {

constexpr double kSpeedOfLight = 299792.458;  // km/s

// The frequency heard on the ground from a satellite transmitting on
// `frequency` (Hz) while the range changes at `range_rate` (km/s, positive
// when receding): f * (1 - range_rate / c).
double ReceivedDownlink(double frequency, double range_rate);

// The frequency to transmit so that the satellite hears `frequency`:
// f * (1 + range_rate / c).
double UplinkToTransmit(double frequency, double range_rate);

// Rounded to the nearest whole hertz; none when not a finite number.
std::optional<long long> WholeHertz(double frequency);

}  // namespace tletrack::cli
