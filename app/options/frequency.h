// Radio frequencies as people write them: "437.8M", "437.8MHz", "145990k",
// "145.99e6" and "437800000" are one and the same.
#pragma once

#include <string>

namespace tletrack::cli {

// What the value is: a frequency to be on (above 0), or the shift of a
// converter's oscillator (any sign, 0 for none).
enum class FrequencyKind { frequency, offset };

constexpr double kHighestFrequency = 300e9;  // Hz: the top of the radio spectrum

// A decimal number, optionally followed by Hz, k, kHz, M, MHz, G or GHz (in
// any case): hertz. A bare number below 1 MHz is refused with the unit it
// most likely lacks, as is anything beyond 300 GHz. On failure `error` holds
// the message for "tletrack: MESSAGE", which names `option`.
bool ParseFrequency(const std::string& option, const std::string& text, FrequencyKind kind,
                    double* hz, std::string* error);

}  // namespace tletrack::cli
