// A moment of every public call: whole clock seconds and a fraction of the
// next one, so that a clock time keeps all its digits and 12:00:00.25 is one
// value. Part of tletrack.h, which includes it.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tletrack {

struct Time {
  std::int64_t seconds = 0;  // since 1970-01-01 00:00 UTC
  double fraction = 0;       // of the next second, [0, 1)

  // A clock time in seconds with a fraction; the fraction keeps about a
  // microsecond of a present-day time.
  static Time FromSeconds(double seconds);
  // The same moment, the fraction brought into [0, 1).
  static Time Of(std::int64_t seconds, double fraction);
  double InSeconds() const { return static_cast<double>(seconds) + fraction; }
  Time Plus(double later_seconds) const;

  friend auto operator<=>(const Time&, const Time&) = default;
};

// Seconds from `from` to `to`, negative when `to` is earlier.
double SecondsBetween(Time from, Time to);

// The system's clock now, to the microsecond.
Time Now();

// ISO 8601 UTC, "2026-12-22T03:00:00Z", with up to nine decimals of the
// second ("03:00:00.25Z"); a date alone is its midnight. Nothing for text
// of any other form or a date off the calendar.
std::optional<Time> ParseUtc(std::string_view text);
// The same form; `decimals` (0 to 9) of the second, truncated.
std::string UtcText(Time time, int decimals = 0);

}  // namespace tletrack

// The calendar: proleptic Gregorian, UTC, any year the 64-bit clock holds.
namespace tletrack::calendar {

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
