#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "time/calendar.h"
#include "tletrack.h"

namespace tletrack {

namespace {
constexpr int kMostDecimals = 9;

bool Digits(std::string_view text, std::size_t* at, std::size_t count, int* value) {
  if (*at + count > text.size()) return false;
  int v = 0;
  for (std::size_t i = *at; i < *at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *at += count;
  *value = v;
  return true;
}

bool Expect(std::string_view text, std::size_t* at, char wanted) {
  if (*at >= text.size() || text[*at] != wanted) return false;
  ++*at;
  return true;
}
}  // namespace

Time Time::Of(std::int64_t seconds, double fraction) {
  const double whole = std::floor(fraction);
  Time time{seconds + static_cast<std::int64_t>(whole), fraction - whole};
  // A fraction a hair below a whole second can round up to it.
  if (time.fraction >= 1.0) {
    ++time.seconds;
    time.fraction = 0;
  }
  return time;
}

Time Time::FromSeconds(double seconds) {
  const double whole = std::floor(seconds);
  return Of(static_cast<std::int64_t>(whole), seconds - whole);
}

Time Time::Plus(double later_seconds) const {
  const double whole = std::floor(later_seconds);
  return Of(seconds + static_cast<std::int64_t>(whole), fraction + (later_seconds - whole));
}

double SecondsBetween(Time from, Time to) {
  return static_cast<double>(to.seconds - from.seconds) + (to.fraction - from.fraction);
}

Time Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Time::Of(now.tv_sec, static_cast<double>(now.tv_nsec / 1000) / 1e6);
}

std::optional<Time> ParseUtc(std::string_view text) {
  std::size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(text, &at, 4, &year) || !Expect(text, &at, '-') || !Digits(text, &at, 2, &month) ||
      !Expect(text, &at, '-') || !Digits(text, &at, 2, &day))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > calendar::DaysInMonth(year, month)) {
    return std::nullopt;
  }
  double fraction = 0;
  if (at < text.size()) {
    if (!Expect(text, &at, 'T') || !Digits(text, &at, 2, &hour) || !Expect(text, &at, ':') ||
        !Digits(text, &at, 2, &minute) || !Expect(text, &at, ':') || !Digits(text, &at, 2, &second))
      return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    if (at < text.size() && text[at] == '.') {
      ++at;
      double scale = 0.1;
      const std::size_t first = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < kMostDecimals) {
        fraction += (text[at] - '0') * scale;
        scale /= 10;
        ++at;
      }
      if (at == first) return std::nullopt;
    }
    if (!Expect(text, &at, 'Z') || at != text.size()) return std::nullopt;
  }
  const std::int64_t days =
      calendar::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return Time::Of(days * calendar::kSecondsPerDay + hour * 3600 + minute * 60 + second, fraction);
}

std::string UtcText(Time time, int decimals) {
  const calendar::Civil c = calendar::CivilOf(time.seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d",
                static_cast<long long>(c.year), c.month, c.day, c.hour, c.minute, c.second);
  std::string out = text;
  if (decimals > 0) {
    if (decimals > kMostDecimals) decimals = kMostDecimals;
    const auto scale = static_cast<long long>(std::pow(10.0, decimals));
    // Truncated: the digits never round up into the next second.
    const auto digits =
        static_cast<long long>(std::floor(time.fraction * static_cast<double>(scale)));
    std::snprintf(text, sizeof text, ".%0*lld", decimals, digits < scale ? digits : scale - 1);
    out += text;
  }
  return out + "Z";
}

}  // namespace tletrack
