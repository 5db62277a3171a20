#include "options/frequency.h"

#include <gtest/gtest.h>

#include <string>

namespace tletrack::cli {
namespace {

TEST(FrequencyTest, TheFormsPeopleWriteAreOneFrequency) {
  const char* const kForms[] = {"437.8M",    "437.8MHz",  "437.8mhz",   "437.8 MHz", "437800k",
                                "437800kHz", "437800KHZ", "0.4378G",    "0.4378GHz", "437.8e6",
                                "4.378e8Hz", "437800000", "437800000Hz"};
  for (const char* text : kForms) {
    double hz = 0;
    std::string error;
    ASSERT_TRUE(ParseFrequency("--downlink", text, FrequencyKind::frequency, &hz, &error))
        << text << ": " << error;
    EXPECT_NEAR(hz, 437800000.0, 1e-3) << text;
  }
  double hz = 0;
  std::string error;
  ASSERT_TRUE(ParseFrequency("--uplink", "145990k", FrequencyKind::frequency, &hz, &error));
  EXPECT_NEAR(hz, 145990000.0, 1e-3);
  ASSERT_TRUE(ParseFrequency("--uplink", "145.99e6", FrequencyKind::frequency, &hz, &error));
  EXPECT_NEAR(hz, 145990000.0, 1e-3);
}

TEST(FrequencyTest, OffsetsTakeEitherSignAndZero) {
  struct Case {
    const char* text;
    double hz;
  };
  const Case cases[] = {
      {"116M", 116e6}, {"-9750M", -9750e6}, {"+1.2kHz", 1200}, {"0", 0}, {"-600Hz", -600}};
  for (const Case& c : cases) {
    double hz = 1;
    std::string error;
    ASSERT_TRUE(ParseFrequency("--downlink-offset", c.text, FrequencyKind::offset, &hz, &error))
        << c.text << ": " << error;
    EXPECT_DOUBLE_EQ(hz, c.hz) << c.text;
  }
}

TEST(FrequencyTest, WhatCannotBeAFrequencySaysWhy) {
  struct Case {
    const char* text;
    FrequencyKind kind;
    const char* error;
  };
  const Case cases[] = {
      {"437.800", FrequencyKind::frequency,
       "--downlink 437.800: did you mean 437.800 MHz? write 437.800M"},
      {"145990", FrequencyKind::frequency,
       "--downlink 145990: did you mean 145990 kHz? write 145990k"},
      {"-600", FrequencyKind::offset, "--downlink -600: did you mean -600 MHz? write -600M"},
      {"301G", FrequencyKind::frequency, "invalid --downlink '301G' (above 300 GHz)"},
      {"3e12", FrequencyKind::frequency, "invalid --downlink '3e12' (above 300 GHz)"},
      {"-400G", FrequencyKind::offset, "invalid --downlink '-400G' (above 300 GHz)"},
      {"0", FrequencyKind::frequency, "invalid --downlink '0' (expected a frequency above 0)"},
      {"-437.8M", FrequencyKind::frequency,
       "invalid --downlink '-437.8M' (expected a frequency such as 437.8M, 145990k or 437800000)"},
      {"437.8Mhzz", FrequencyKind::frequency,
       "invalid --downlink '437.8Mhzz' (expected a frequency such as 437.8M, 145990k or "
       "437800000)"},
      {"MHz", FrequencyKind::frequency,
       "invalid --downlink 'MHz' (expected a frequency such as 437.8M, 145990k or 437800000)"},
      {"0x10M", FrequencyKind::frequency,
       "invalid --downlink '0x10M' (expected a frequency such as 437.8M, 145990k or 437800000)"},
      {"437,8M", FrequencyKind::frequency,
       "invalid --downlink '437,8M' (expected a frequency such as 437.8M, 145990k or 437800000)"},
      {"inf", FrequencyKind::offset,
       "invalid --downlink 'inf' (expected a frequency with its unit, such as 116M, -9750M or 0)"},
  };
  for (const Case& c : cases) {
    double hz = 7;
    std::string error;
    EXPECT_FALSE(ParseFrequency("--downlink", c.text, c.kind, &hz, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(hz, 7) << c.text;
  }
}

}  // namespace
}  // namespace tletrack::cli
