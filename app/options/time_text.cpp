#include "options/time_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "tletrack.h"

namespace tletrack::cli {

namespace {
using calendar::Civil;
using calendar::DaysFromCivil;
using calendar::DaysInMonth;

Civil CivilFromSeconds(std::int64_t seconds) { return calendar::CivilOf(seconds); }
}  // namespace

bool ParseTimeExact(const std::string& text, double now, double* seconds) {
  if (text == "now") {
    *seconds = now;
    return true;
  }
  std::size_t at = 0;
  auto digits = [&](std::size_t count, int* value) {
    if (at + count > text.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      v = v * 10 + (text[i] - '0');
    }
    at += count;
    *value = v;
    return true;
  };
  auto expect = [&](char wanted) {
    if (at >= text.size() || text[at] != wanted) return false;
    ++at;
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // YYYY-MM-DD, then optionally ?HH:MM:SS[.fff...] and Z or an offset.
  if (!digits(4, &year) || !expect('-') || !digits(2, &month) || !expect('-') || !digits(2, &day))
    return false;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  double fraction = 0;
  int offset = 0;  // seconds east of UTC
  if (at < text.size()) {
    if (!(expect('T') || expect(' ')) || !digits(2, &hour) || !expect(':') || !digits(2, &minute) ||
        !expect(':') || !digits(2, &second))
      return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    if (at < text.size() && text[at] == '.') {
      const std::size_t start = at++;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      if (at == start + 1) return false;
      std::from_chars(text.data() + start, text.data() + at, fraction);  // no locale
    }
    if (expect('Z')) {
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      const int sign = text[at++] == '-' ? -1 : 1;
      int offset_hours = 0, offset_rest = 0, offset_seconds = 0;
      if (!digits(2, &offset_hours)) return false;
      if (at < text.size()) {
        expect(':');
        if (!digits(2, &offset_rest)) return false;
        if (at < text.size() && text[at] == ':' && (++at, !digits(2, &offset_seconds)))
          return false;
      }
      // Up to 24:59:59, as the system's zones may be (and the local times
      // written here then carry).
      if (offset_hours > 24 || offset_rest > 59 || offset_seconds > 59) return false;
      offset = sign * (offset_hours * 3600 + offset_rest * 60 + offset_seconds);
    }
    if (at != text.size()) return false;
  }
  const std::int64_t whole =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second - offset;
  *seconds = static_cast<double>(whole) + fraction;
  return true;
}

bool ParseTime(const std::string& text, std::int64_t now, std::int64_t* seconds) {
  double exact = 0;
  if (!ParseTimeExact(text, static_cast<double>(now), &exact)) return false;
  // Whole-second clocks take the nearest second.
  *seconds = static_cast<std::int64_t>(std::floor(exact + 0.5));
  return true;
}

bool IsWritableTime(double seconds) {
  return seconds >= static_cast<double>(kFirstWritableTime) &&
         seconds < static_cast<double>(kLastWritableTime) + 1.0;
}

std::int64_t ClampedClockSeconds(double seconds) {
  if (std::isnan(seconds)) return 0;
  if (!IsWritableTime(seconds)) return seconds < 0 ? kFirstWritableTime : kLastWritableTime;
  return static_cast<std::int64_t>(std::floor(seconds));
}

namespace {
char* Digits(char* out, long long value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}
}  // namespace

std::size_t WriteIsoTime(std::int64_t seconds, char* out) {
  if (seconds < kFirstWritableTime || seconds > kLastWritableTime) return 0;
  const Civil c = CivilFromSeconds(seconds);
  char* p = Digits(out, c.year, 4);
  *p++ = '-';
  p = Digits(p, c.month, 2);
  *p++ = '-';
  p = Digits(p, c.day, 2);
  *p++ = 'T';
  p = Digits(p, c.hour, 2);
  *p++ = ':';
  p = Digits(p, c.minute, 2);
  *p++ = ':';
  p = Digits(p, c.second, 2);
  *p++ = 'Z';
  return static_cast<std::size_t>(p - out);
}

std::size_t WriteIsoTimeMillis(double seconds, char* out) {
  if (!IsWritableTime(seconds)) return 0;
  double whole = std::floor(seconds);
  long millis = std::lround((seconds - whole) * 1000.0);
  if (millis >= 1000) {
    whole += 1;
    millis -= 1000;
  }
  const std::size_t length = WriteIsoTime(static_cast<std::int64_t>(whole), out);
  if (length == 0 || millis == 0) return length;
  // ".mmm" before the Z.
  char* p = out + length - 1;
  *p++ = '.';
  p = Digits(p, millis, 3);
  *p++ = 'Z';
  return length + 4;
}

std::string IsoTime(std::int64_t seconds) {
  char text[kIsoTimeSize];
  return std::string(text, WriteIsoTime(seconds, text));
}

namespace {
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A whole second in the local zone (TZ, else the system's), with the zone's
// offset as text ("+01:00"); false outside the writable years.
bool LocalTime(std::int64_t seconds, std::tm* broken, char (&offset_text)[24]) {
  if (seconds < kFirstWritableTime || seconds > kLastWritableTime) return false;
  const std::time_t t = static_cast<std::time_t>(seconds);
  tzset();  // TZ as the environment holds it now
  if (localtime_r(&t, broken) == nullptr) return false;
  // The zone's offset may still carry a moment past either end of the years.
  if (broken->tm_year + 1900 < 0 || broken->tm_year + 1900 > 9999) return false;
  const long offset = broken->tm_gmtoff;  // seconds east of UTC
  const long magnitude = offset < 0 ? -offset : offset;
  const int length = std::snprintf(offset_text, sizeof offset_text, "%c%02ld:%02ld",
                                   offset < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
  // A zone offset with seconds keeps them: the text must name the moment.
  if (magnitude % 60 != 0 && length > 0) {
    std::snprintf(offset_text + length, sizeof offset_text - static_cast<std::size_t>(length),
                  ":%02ld", magnitude % 60);
  }
  return true;
}

// The whole second at or before a moment, and its milliseconds rounded.
std::int64_t SplitMillis(double seconds, long* millis) {
  double whole = std::floor(seconds);
  *millis = std::lround((seconds - whole) * 1000.0);
  if (*millis >= 1000) {
    whole += 1;
    *millis -= 1000;
  }
  return static_cast<std::int64_t>(whole);
}
}  // namespace

std::string TimeText(std::int64_t seconds, bool local) {
  if (!local) return IsoTime(seconds);
  return LocalTimeMillis(static_cast<double>(seconds), false);
}

std::string LocalTimeMillis(double seconds, bool always_millis) {
  if (!IsWritableTime(seconds)) return {};
  long millis = 0;
  const std::int64_t whole = SplitMillis(seconds, &millis);
  std::tm broken{};
  char offset[24];
  if (!LocalTime(whole, &broken, offset)) return {};
  char fraction[24] = "";
  if (always_millis || millis != 0) std::snprintf(fraction, sizeof fraction, ".%03ld", millis);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%s%s", broken.tm_year + 1900,
                broken.tm_mon + 1, broken.tm_mday, broken.tm_hour, broken.tm_min, broken.tm_sec,
                fraction, offset);
  return text;
}

std::string LocalClockText(std::int64_t seconds) {
  std::tm broken{};
  char offset[24];
  if (!LocalTime(seconds, &broken, offset)) return {};
  char text[96];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d %s", kWeekdays[broken.tm_wday],
                kMonths[broken.tm_mon], broken.tm_mday, broken.tm_hour, broken.tm_min,
                broken.tm_sec, broken.tm_year + 1900, offset);
  return text;
}

std::string IsoTimeMillis(double seconds) {
  char text[kIsoTimeSize];
  return std::string(text, WriteIsoTimeMillis(seconds, text));
}

std::string ClockText(std::int64_t seconds) {
  if (seconds < kFirstWritableTime || seconds > kLastWritableTime) return {};
  const Civil c = CivilFromSeconds(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04lld", kWeekdays[c.weekday],
                kMonths[c.month - 1], c.day, c.hour, c.minute, c.second,
                static_cast<long long>(c.year));
  return text;
}

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace tletrack::cli
