#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "options/time_text.h"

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
       {"", "2026-12-2", "2026-12-22T03:00Z", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z",
        "2026-12-22T24:00:00Z", "2026-12-22T03:00:60Z", "2026-12-22x03:00:00Z",
        "2026-12-22T03:00:00ZZ", "2026-12-22T03:00:00+1", "2026-12-22T03:00:00+25:00",
        "2026-12-22T03:00:00+05:30:60", "2026-12-22T03:00:00+05:30:", "2026-12-22T03:00:00.Z",
        "2026-12-22T03:00:00.5Z1", "yesterday", "NOW", "2026-12-22T", "0x7e9-12-22T03:00:00Z"}) {
    std::int64_t seconds = 7;
    EXPECT_FALSE(ParseTime(text, 0, &seconds)) << text;
    EXPECT_EQ(seconds, 7);
  }
}

// A date alone, fractions and UTC offsets read too (the old refusals of
// these forms are lifted on purpose); whole-second clocks round to nearest.
TEST(ParseTime, AcceptsFractionsOffsetsAndADateAlone) {
  struct Case {
    const char* text;
    double exact;
    std::int64_t rounded;
  };
  const Case cases[] = {
      {"2026-12-22", 1797897600, 1797897600},
      {"2026-12-22T03:00:00.5Z", 1797908400.5, 1797908401},
      {"2026-12-22T03:00:00.499Z", 1797908400.499, 1797908400},
      {"2026-12-22T04:00:00+01:00", 1797908400, 1797908400},
      {"2026-12-21T22:00:00-0500", 1797908400, 1797908400},
      {"2026-12-22T05:30:00+0230", 1797908400, 1797908400},
      {"1969-12-31T23:59:59.75Z", -0.25, 0},
      // the widest zones a system may have, and offsets with seconds
      {"2026-12-23T03:00:00+24:00", 1797908400, 1797908400},
      {"2026-12-21T02:59:59-24:00:01", 1797908400, 1797908400},
      {"2026-12-22T08:30:15+05:30:15", 1797908400, 1797908400},
      {"1980-10-01T23:41:24.114Z", 339291684.114, 339291684},  // the ephemeris' own output
  };
  for (const Case& c : cases) {
    double exact = 0;
    std::int64_t rounded = 0;
    ASSERT_TRUE(ParseTimeExact(c.text, 0, &exact)) << c.text;
    ASSERT_TRUE(ParseTime(c.text, 0, &rounded)) << c.text;
    EXPECT_NEAR(exact, c.exact, 1e-6) << c.text;
    EXPECT_EQ(rounded, c.rounded) << c.text;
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

TEST(TimeText, WritesOnlyTheYearsZeroToNineThousandNineHundredNinetyNine) {
  EXPECT_EQ(IsoTime(kFirstWritableTime), "0000-01-01T00:00:00Z");
  EXPECT_EQ(IsoTime(kLastWritableTime), "9999-12-31T23:59:59Z");
  EXPECT_EQ(ClockText(kLastWritableTime), "Fri Dec 31 23:59:59 9999");
  EXPECT_EQ(IsoTimeMillis(static_cast<double>(kLastWritableTime) + 0.25),
            "9999-12-31T23:59:59.250Z");
  std::int64_t parsed = 0;
  ASSERT_TRUE(ParseTime("0000-01-01T00:00:00Z", 0, &parsed));
  EXPECT_EQ(parsed, kFirstWritableTime);
  ASSERT_TRUE(ParseTime("9999-12-31T23:59:59Z", 0, &parsed));
  EXPECT_EQ(parsed, kLastWritableTime);
  // One second (or a rounding) beyond either end, or no time at all.
  for (const std::int64_t seconds :
       {kFirstWritableTime - 1, kLastWritableTime + 1, std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(IsoTime(seconds), "") << seconds;
    EXPECT_EQ(ClockText(seconds), "") << seconds;
  }
  for (const double seconds :
       {static_cast<double>(kLastWritableTime) + 0.9996,
        static_cast<double>(kFirstWritableTime) - 0.0001, 1e300, -1e300,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(IsoTimeMillis(seconds), "") << seconds;
  }
  for (const double seconds : {static_cast<double>(kFirstWritableTime) - 0.0001, 1e300, -1e300,
                               std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(IsWritableTime(seconds)) << seconds;
  }
}

// Local times under any zone the system has read back to the same moment.
TEST(TimeText, LocalTimesReadBackUnderWideAndOddZones) {
  const char* const saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  struct Case {
    const char* zone;
    const char* text;
  };
  const Case cases[] = {
      {"XYZ-24", "2026-12-23T03:00:00+24:00"},
      {"XYZ+24", "2026-12-21T03:00:00-24:00"},
      {"XYZ-5:30:15", "2026-12-22T08:30:15+05:30:15"},
      {"UTC0", "2026-12-22T03:00:00+00:00"},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    const std::string text = TimeText(1797908400, true);
    EXPECT_EQ(text, c.text) << c.zone;
    std::int64_t back = 0;
    EXPECT_TRUE(ParseTime(text, 0, &back)) << text;
    EXPECT_EQ(back, 1797908400) << text;
  }
  if (saved) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(TimeText, WritesLocalMillisecondsAndTheLocalClock) {
  const char* const saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  setenv("TZ", "XYZ-5:30:15", 1);
  tzset();
  struct Case {
    double seconds;
    bool always;
    const char* text;
  };
  const Case cases[] = {
      {1797908400.25, false, "2026-12-22T08:30:15.250+05:30:15"},
      {1797908400.0, false, "2026-12-22T08:30:15+05:30:15"},
      {1797908400.0, true, "2026-12-22T08:30:15.000+05:30:15"},
      {1797908400.9996, false, "2026-12-22T08:30:16+05:30:15"},
      {-1.5, true, "1970-01-01T05:30:13.500+05:30:15"},
  };
  for (const Case& c : cases) {
    const std::string text = LocalTimeMillis(c.seconds, c.always);
    EXPECT_EQ(text, c.text) << c.seconds;
    double back = 0;
    ASSERT_TRUE(ParseTimeExact(text, 0, &back)) << text;
    EXPECT_NEAR(back, c.seconds, 0.0005) << text;
  }
  EXPECT_EQ(LocalTimeMillis(1e300, true), "");
  EXPECT_EQ(LocalClockText(1797908400), "Tue Dec 22 08:30:15 2026 +05:30:15");
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(LocalClockText(1797908400), "Tue Dec 22 03:00:00 2026 +00:00");
  if (saved) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(TimeText, ClampsMomentsThatCannotBeWrittenForStorage) {
  EXPECT_EQ(ClampedClockSeconds(12.75), 12);
  EXPECT_EQ(ClampedClockSeconds(-0.5), -1);
  EXPECT_EQ(ClampedClockSeconds(1e300), kLastWritableTime);
  EXPECT_EQ(ClampedClockSeconds(-1e300), kFirstWritableTime);
  EXPECT_EQ(ClampedClockSeconds(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace tletrack::cli
