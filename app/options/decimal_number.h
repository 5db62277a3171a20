// Numbers typed on the command line or written in the station file: plain
// decimal only, whatever the C locale says.
#pragma once

#include <string_view>

namespace tletrack::cli {

// An optional sign, digits with an optional point, an optional exponent:
// "52", "-1.5", ".5", "1e3". No blanks, no hexadecimal ("0x10"), no
// infinity or NaN, nothing the double cannot hold.
bool ParseDecimal(std::string_view text, double* value);

}  // namespace tletrack::cli
