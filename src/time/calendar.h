// The calendar once for the library and the program: the day counts the
// time scales start from, leap years, and the civil date of a clock time
// (proleptic Gregorian, UTC, any year the 64-bit clock holds).
#pragma once

#include <cstdint>

namespace tletrack::calendar {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr double kMinutesPerDay = 1440.0;
constexpr double kDs50OfClockZero = 7306.0;  // days from 1950 January 0.0 to 1970-01-01
constexpr double kJd1900Jan05 = 2415020.0;   // JD of 1900 January 0.5
constexpr double kDaysPerCentury = 36525.0;  // Julian centuries

bool IsLeapYear(std::int64_t year);
int DaysInMonth(std::int64_t year, int month);  // month 1-12

// Days from 1970-01-01 to the date.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

struct Civil {
  std::int64_t year;
  int month, day, hour, minute, second;
  int weekday;      // 0 = Sunday
  int day_of_year;  // 0 for 1 January
};
// The date and time of a clock time (seconds since 1970-01-01 00:00 UTC),
// floored: a moment before 1970 falls in its own day too.
Civil CivilOf(std::int64_t seconds);

}  // namespace tletrack::calendar
