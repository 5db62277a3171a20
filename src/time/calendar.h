// The calendar once for the library and the program: the day counts the
// time scales start from; the civil dates are in the public time.h.
#pragma once

#include <cstdint>

#include "tletrack.h"

namespace tletrack::calendar {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr double kMinutesPerDay = 1440.0;
constexpr double kDs50OfClockZero = 7306.0;  // days from 1950 January 0.0 to 1970-01-01
constexpr double kJd1900Jan05 = 2415020.0;   // JD of 1900 January 0.5
constexpr double kDaysPerCentury = 36525.0;  // Julian centuries

// IsLeapYear, DaysInMonth, DaysFromCivil, Civil and CivilOf are public
// (tletrack/time.h): the program writes its dates with them.

}  // namespace tletrack::calendar
