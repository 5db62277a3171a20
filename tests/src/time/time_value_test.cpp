// The public time value: one moment as whole seconds and a fraction, read
// and written as ISO 8601 UTC.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tletrack.h"

namespace tletrack {
namespace {

TEST(TimeValue, ReadsAndWritesIsoUtc) {
  struct Case {
    const char* text;
    std::int64_t seconds;
    double fraction;
    int decimals;
    const char* written;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0.0, 0, "1970-01-01T00:00:00Z"},
      {"2026-12-22T03:00:00Z", 1797908400, 0.0, 0, "2026-12-22T03:00:00Z"},
      {"2026-12-22T12:00:00.25Z", 1797940800, 0.25, 2, "2026-12-22T12:00:00.25Z"},
      {"2024-02-29", 1709164800, 0.0, 0, "2024-02-29T00:00:00Z"},
      {"1969-12-31T23:59:59.5Z", -1, 0.5, 1, "1969-12-31T23:59:59.5Z"},
  };
  for (const Case& c : cases) {
    const std::optional<Time> time = ParseUtc(c.text);
    ASSERT_TRUE(time) << c.text;
    EXPECT_EQ(time->seconds, c.seconds) << c.text;
    EXPECT_DOUBLE_EQ(time->fraction, c.fraction) << c.text;
    EXPECT_EQ(UtcText(*time, c.decimals), c.written);
  }
}

TEST(TimeValue, RejectsWhatIsNotAMoment) {
  for (const char* text :
       {"2026-13-01T00:00:00Z", "2025-02-29", "2026-12-22T24:00:00Z", "2026-12-22T03:00:00",
        "2026-12-22 03:00:00Z", "2026-12-22T03:00:00.Z", "now", ""}) {
    EXPECT_FALSE(ParseUtc(text)) << text;
  }
}

TEST(TimeValue, KeepsTheFractionWithinASecond) {
  const Time t = Time::FromSeconds(-0.25);
  EXPECT_EQ(t.seconds, -1);
  EXPECT_DOUBLE_EQ(t.fraction, 0.75);
  const Time later = Time{100, 0.75}.Plus(0.5);
  EXPECT_EQ(later.seconds, 101);
  EXPECT_DOUBLE_EQ(later.fraction, 0.25);
  const Time earlier = Time{100, 0.25}.Plus(-1.5);
  EXPECT_EQ(earlier.seconds, 98);
  EXPECT_DOUBLE_EQ(earlier.fraction, 0.75);
  EXPECT_DOUBLE_EQ(SecondsBetween(Time{100, 0.75}, Time{98, 0.25}), -2.5);
  EXPECT_LT((Time{100, 0.25}), (Time{100, 0.5}));
  EXPECT_LT((Time{99, 0.9}), (Time{100, 0.0}));
  // A clock time of today keeps every whole second, which a double of
  // seconds since 1970 holds only to about a microsecond.
  const Time big{1797940800, 0.123456789};
  EXPECT_EQ(UtcText(big, 9), "2026-12-22T12:00:00.123456789Z");
  // Truncated, never rounded into the next second.
  EXPECT_EQ(UtcText(Time{0, 0.9999}, 2), "1970-01-01T00:00:00.99Z");
}

}  // namespace
}  // namespace tletrack
