// Clock times as text: ISO 8601 UTC in and out, and the 24-character date
// and time of the display.
#pragma once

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

// "2026-12-22T03:00:00Z".
std::string IsoTime(std::int64_t seconds);

// In the local time zone (TZ, else the system's) with its offset,
// "2026-12-22T04:00:00+01:00", when `local`; IsoTime otherwise.
std::string TimeText(std::int64_t seconds, bool local);

// As IsoTime, with milliseconds when the moment is not a whole second.
std::string IsoTimeMillis(double seconds);

// "Tue Dec 22 03:00:00 2026": English weekday and month, UTC.
std::string ClockText(std::int64_t seconds);

// The current clock time.
std::int64_t Now();

}  // namespace tletrack::cli
