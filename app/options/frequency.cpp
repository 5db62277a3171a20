#include "options/frequency.h"

#include <cctype>
#include <cmath>

#include "options/decimal_number.h"

namespace tletrack::cli {

namespace {
constexpr double kMegahertz = 1e6;

struct Unit {
  const char* text;  // lower case
  double hertz;
};
// Longest first, so that "mhz" is not read as "hz" after an "m".
constexpr Unit kUnits[] = {{"ghz", 1e9}, {"mhz", 1e6}, {"khz", 1e3}, {"hz", 1},
                           {"g", 1e9},   {"m", 1e6},   {"k", 1e3}};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

bool ParseFrequency(const std::string& option, const std::string& text, FrequencyKind kind,
                    double* hz, std::string* error) {
  const bool offset = kind == FrequencyKind::offset;
  const std::string expected =
      offset ? " (expected a frequency with its unit, such as 116M, -9750M or 0)"
             : " (expected a frequency such as 437.8M, 145990k or 437800000)";
  std::string number = text;
  double unit = 0;  // 0: none written
  const std::string lower = Lower(text);
  for (const Unit& candidate : kUnits) {
    if (EndsWith(lower, candidate.text)) {
      unit = candidate.hertz;
      number.resize(text.size() - std::string(candidate.text).size());
      // "437.8 MHz" as one word.
      if (!number.empty() && number.back() == ' ') number.pop_back();
      break;
    }
  }
  double value = 0;
  if (!ParseDecimal(number, &value) || (!offset && number[0] == '-')) {
    *error = "invalid " + option + " '" + text + "'" + expected;
    return false;
  }
  if (!offset && value <= 0) {
    *error = "invalid " + option + " '" + text + "' (expected a frequency above 0)";
    return false;
  }
  if (unit == 0 && value != 0 && std::fabs(value) < kMegahertz) {
    // Band plans write MHz, dials kHz: a bare number this small is one of
    // them without its unit, never a satellite's frequency in hertz.
    const bool megahertz = std::fabs(value) < 1000;
    *error = option + " " + text + ": did you mean " + text + (megahertz ? " MHz" : " kHz") +
             "? write " + text + (megahertz ? "M" : "k");
    return false;
  }
  const double hertz = value * (unit == 0 ? 1 : unit);
  if (std::fabs(hertz) > kHighestFrequency) {
    *error = "invalid " + option + " '" + text + "' (above 300 GHz)";
    return false;
  }
  *hz = hertz;
  return true;
}

}  // namespace tletrack::cli
