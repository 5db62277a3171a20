#include <gtest/gtest.h>

#include "cli/time_text.h"

namespace tletrack::cli {
namespace {

TEST(ParseTime, AcceptsIsoUtcWithTOrBlankAndOptionalZ) {
  struct Case {
    const char* text;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0},          {"2026-12-22T03:00:00Z", 1797908400},
      {"2026-12-22 03:00:00", 1797908400},  {"2026-12-22T03:00:00", 1797908400},
      {"2000-02-29T12:00:00Z", 951825600},  {"1969-12-31T23:59:59Z", -1},
      {"2100-03-01T00:00:00Z", 4107542400},
  };
  for (const Case& c : cases) {
    std::int64_t seconds = 12345;
    ASSERT_TRUE(ParseTime(c.text, 0, &seconds)) << c.text;
    EXPECT_EQ(seconds, c.seconds) << c.text;
  }
  std::int64_t seconds = 0;
  ASSERT_TRUE(ParseTime("now", 42, &seconds));
  EXPECT_EQ(seconds, 42);
}

TEST(ParseTime, RefusesAnythingElse) {
  for (const char* text :
       {"", "2026-12-22", "2026-12-22T03:00Z", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z",
        "2026-12-22T24:00:00Z", "2026-12-22T03:00:60Z", "2026-12-22x03:00:00Z", "2026-12-22T03:00:00ZZ",
        "2026-12-22T03:00:00+01:00", "yesterday", "NOW", "2026-12-22T03:00:00.5Z"}) {
    std::int64_t seconds = 7;
    EXPECT_FALSE(ParseTime(text, 0, &seconds)) << text;
    EXPECT_EQ(seconds, 7);
  }
}

TEST(IsoTime, WritesUtcWithMillisecondsOnlyWhenNeeded) {
  EXPECT_EQ(IsoTime(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(IsoTime(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(IsoTime(1797908400), "2026-12-22T03:00:00Z");
  EXPECT_EQ(IsoTimeMillis(1797908400.0), "2026-12-22T03:00:00Z");
  EXPECT_EQ(IsoTimeMillis(1797908400.25), "2026-12-22T03:00:00.250Z");
  EXPECT_EQ(IsoTimeMillis(1797908399.9996), "2026-12-22T03:00:00Z");
  EXPECT_EQ(IsoTimeMillis(-0.5), "1969-12-31T23:59:59.500Z");
}

TEST(ClockText, WritesTheTwentyFourCharacterDateAndTime) {
  EXPECT_EQ(ClockText(0), "Thu Jan 01 00:00:00 1970");
  EXPECT_EQ(ClockText(1797908400), "Tue Dec 22 03:00:00 2026");
  EXPECT_EQ(ClockText(951825600), "Tue Feb 29 12:00:00 2000");
  EXPECT_EQ(ClockText(-86400), "Wed Dec 31 00:00:00 1969");
  EXPECT_EQ(ClockText(1797908400).size(), 24u);
}

}  // namespace
}  // namespace tletrack::cli
