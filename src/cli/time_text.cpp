#include "cli/time_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <ctime>

namespace tletrack::cli {

namespace {
// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  int month, day, hour, minute, second, weekday;  // weekday 0 = Sunday
};

Civil CivilFromSeconds(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  Civil c{};
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest / 60 % 60);
  c.second = static_cast<int>(rest % 60);
  c.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = static_cast<std::int64_t>(yoe) + era * 400 + (c.month <= 2);
  return c;
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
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
  int offset_minutes = 0;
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
      int offset_hours = 0, offset_rest = 0;
      if (!digits(2, &offset_hours)) return false;
      if (at < text.size()) {
        expect(':');
        if (!digits(2, &offset_rest)) return false;
      }
      if (offset_hours > 23 || offset_rest > 59) return false;
      offset_minutes = sign * (offset_hours * 60 + offset_rest);
    }
    if (at != text.size()) return false;
  }
  const std::int64_t whole =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second - offset_minutes * 60;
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

std::string TimeText(std::int64_t seconds, bool local) {
  if (!local) return IsoTime(seconds);
  if (seconds < kFirstWritableTime || seconds > kLastWritableTime) return {};
  const std::time_t t = static_cast<std::time_t>(seconds);
  tzset();  // TZ as the environment holds it now
  std::tm broken{};
  if (localtime_r(&t, &broken) == nullptr) return IsoTime(seconds);
  // The zone's offset may still carry a moment past either end of the years.
  if (broken.tm_year + 1900 < 0 || broken.tm_year + 1900 > 9999) return {};
  const long offset = broken.tm_gmtoff;  // seconds east of UTC
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour,
                broken.tm_min, broken.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

std::string IsoTimeMillis(double seconds) {
  char text[kIsoTimeSize];
  return std::string(text, WriteIsoTimeMillis(seconds, text));
}

std::string ClockText(std::int64_t seconds) {
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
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
