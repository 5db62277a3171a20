// Clock times as text: ISO 8601 UTC in and out, and the 24-character date
// and time of the display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tletrack::cli {

// "2026-12-22T03:00:00Z"; a blank for T and a missing Z are accepted, so
// are a fraction of a second ("03:00:00.5Z"), a UTC offset instead of Z
// ("+01:00", "-0500") and a date alone (its midnight UTC); "now" gives
// `now`. False when the text is not such a time.
bool ParseTimeExact(const std::string& text, double now, double* seconds);
// The same, rounded to the nearest second for the whole-second clocks.
bool ParseTime(const std::string& text, std::int64_t now, std::int64_t* seconds);

// The clock times the texts below can hold: the years 0000 to 9999.
constexpr std::int64_t kFirstWritableTime = -62167219200;  // 0000-01-01T00:00:00Z
constexpr std::int64_t kLastWritableTime = 253402300799;   // 9999-12-31T23:59:59Z
bool IsWritableTime(double seconds);                       // false for NaN

// The whole second at or before `seconds`, held within the writable years
// (0 for NaN), for moments that must be stored but need not be written.
std::int64_t ClampedClockSeconds(double seconds);

// "2026-12-22T03:00:00Z"; empty outside the writable years.
std::string IsoTime(std::int64_t seconds);

// The same texts into `out` (room for kIsoTimeSize characters), without
// allocating; each returns the length written, 0 outside the writable years.
constexpr std::size_t kIsoTimeSize = 32;
std::size_t WriteIsoTime(std::int64_t seconds, char* out);
std::size_t WriteIsoTimeMillis(double seconds, char* out);

// In the local time zone (TZ, else the system's) with its offset,
// "2026-12-22T04:00:00+01:00", when `local`; IsoTime otherwise.
std::string TimeText(std::int64_t seconds, bool local);

// The same in the local zone with milliseconds, "2026-12-22T04:00:00.250+01:00":
// always, or (not `always_millis`) only when the moment is not a whole
// second. Empty outside the writable years.
std::string LocalTimeMillis(double seconds, bool always_millis);

// As ClockText in the local zone, with its offset:
// "Tue Dec 22 04:00:00 2026 +01:00".
std::string LocalClockText(std::int64_t seconds);

// As IsoTime, with milliseconds when the moment is not a whole second.
std::string IsoTimeMillis(double seconds);

// "Tue Dec 22 03:00:00 2026": English weekday and month, UTC; empty outside
// the writable years.
std::string ClockText(std::int64_t seconds);

// The current clock time.
std::int64_t Now();

}  // namespace tletrack::cli
