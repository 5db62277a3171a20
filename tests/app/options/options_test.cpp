#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/options.h"

namespace tletrack::cli {
namespace {

TEST(OptionWordTest, MatchesOnTheLeadingCharactersInAnyCase) {
  struct Case {
    const char* word;
    const char* option;  // "" for none
  };
  const Case cases[] = {
      {"better", "better"},
      {"BETTER", "better"},
      {"betterment", "better"},
      {"bett", ""},
      {"best", "best"},
      {"Bestest", "best"},
      {"bes", ""},
      {"sun", "sun"},
      {"Sun", "sun"},
      {"sunny", "sun"},
      {"su", ""},
      {"keps", "keps"},
      {"KEPSFILE", "keps"},
      {"kep", ""},
      {"station", "station"},
      {"stations", "station"},
      {"statio", ""},
      {"moon", "moon"},
      {"MOONLIGHT", "moon"},
      {"moo", ""},
      {"aos", "aos"},
      {"AOS", "aos"},
      {"aosmode", ""},
      {"ao", ""},
      {"subsat", "subsat"},
      {"SUBSAT", "subsat"},
      {"subs", "subsat"},
      {"subsatellite", "subsat"},
      {"sub", ""},
      {"wide", "wide"},
      {"WID", "wide"},
      {"widescreen", "wide"},
      {"wi", ""},
      {"", ""},
      {"xyzzy", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchOptionWord(c.word), c.option) << c.word;
}

Options Parse(std::vector<const char*> words, bool* ok = nullptr, std::string* error = nullptr) {
  words.insert(words.begin(), "tletrack");
  Options options;
  std::string message;
  const bool parsed =
      ParseCommandLine(static_cast<int>(words.size()), words.data(), 0, &options, &message);
  if (ok) *ok = parsed;
  if (error) *error = message;
  return options;
}

TEST(CommandLineTest, DefaultsToSgpWithoutSunMoonOrModesAndKepsDat) {
  const Options options = Parse({});
  EXPECT_EQ(options.mode, Mode::display);
  EXPECT_EQ(options.tracker_quality, 0);
  EXPECT_FALSE(options.sun || options.moon || options.aos_mode || options.subsat_mode);
  EXPECT_EQ(options.keps_file, "keps.dat");
  EXPECT_EQ(options.station_file, "");
}

TEST(CommandLineTest, ALaterTrackerWordOverridesAnEarlierOne) {
  EXPECT_EQ(Parse({"best", "better"}).tracker_quality, 1);
  EXPECT_EQ(Parse({"better", "best"}).tracker_quality, 2);
  EXPECT_EQ(Parse({"BEST"}).tracker_quality, 2);
}

TEST(CommandLineTest, SetsEachFlagAndIgnoresUnknownWords) {
  const Options options = Parse({"sunny", "whatever", "Moon", "aos", "sub", "aosmode"});
  EXPECT_TRUE(options.sun);
  EXPECT_TRUE(options.moon);
  EXPECT_TRUE(options.aos_mode);
  EXPECT_FALSE(options.subsat_mode);
  const Options both = Parse({"aos", "subsatellite"});
  EXPECT_TRUE(both.aos_mode);
  EXPECT_TRUE(both.subsat_mode);  // the display lets sub-satellite mode win
}

TEST(CommandLineTest, KepsAndStationConsumeTheNextWord) {
  const Options options = Parse({"keps", "better", "Station", "sun"});
  EXPECT_EQ(options.keps_file, "better");
  EXPECT_EQ(options.station_file, "sun");
  EXPECT_EQ(options.tracker_quality, 0);
  EXPECT_FALSE(options.sun);
}

TEST(CommandLineTest, KepsOrStationAsTheLastWordIsAnError) {
  for (const char* word : {"keps", "station"}) {
    bool ok = true;
    std::string error;
    Parse({"better", word}, &ok, &error);
    EXPECT_FALSE(ok) << word;
    EXPECT_NE(error.find(word), std::string::npos) << error;
  }
}

TEST(CommandLineTest, ReadsTheClockAndTheOnceMode) {
  const Options options = Parse({"--once", "--clock", "2026-12-22T03:00:00Z", "--format", "csv"});
  EXPECT_EQ(options.mode, Mode::once);
  ASSERT_TRUE(options.clock.has_value());
  EXPECT_EQ(*options.clock, 1797908400);
  ASSERT_TRUE(options.format.has_value());
  EXPECT_EQ(*options.format, Format::csv);
}

TEST(CommandLineTest, ReadsJobsAsAWholeNumberOfThreads) {
  EXPECT_FALSE(Parse({"--passes"}).jobs.has_value());
  EXPECT_EQ(Parse({"--passes", "--jobs", "1"}).jobs, 1);
  EXPECT_EQ(Parse({"--ephemeris", "--jobs=16"}).jobs, 16);
  for (const char* value : {"0", "-2", "1.5", "two", "", "100000", "nan"}) {
    bool ok = true;
    std::string error;
    Parse({"--once", "--jobs", value}, &ok, &error);
    EXPECT_FALSE(ok) << value;
    EXPECT_EQ(error.rfind("invalid --jobs '" + std::string(value) + "'", 0), 0u) << error;
  }
}

TEST(CommandLineTest, CollectsTheIgnoredWordsButNotTheConsumedOnes) {
  const Options options = Parse({"bettr", "keps", "x.tle", "sunny", "whatever", "--clock", "now"});
  EXPECT_EQ(options.ignored_words, (std::vector<std::string>{"bettr", "whatever"}));
  EXPECT_TRUE(Parse({"better", "keps", "-"}).ignored_words.empty());
  EXPECT_EQ(Parse({"keps", "-"}).keps_file, "-");
}

TEST(CommandLineTest, ReadsSelectAndRefusesMalformedLists) {
  EXPECT_EQ(Parse({"--select", "25544,NOAA*,1-9"}).select, "25544,NOAA*,1-9");
  for (const char* list : {"", "25544,", ",x", "9-1"}) {
    bool ok = true;
    std::string error;
    Parse({"--select", list}, &ok, &error);
    EXPECT_FALSE(ok) << list;
    EXPECT_EQ(error.rfind("invalid --select", 0), 0u) << error;
  }
}

TEST(CommandLineTest, KeepsTheFractionOfEphemerisTimesAndRoundsTheClock) {
  const Options options = Parse({"--ephemeris", "--at", "2026-12-22T03:00:00.75Z"});
  ASSERT_TRUE(options.at_exact.has_value());
  EXPECT_DOUBLE_EQ(*options.at_exact, 1797908400.75);
  EXPECT_EQ(*options.at, 1797908401);
  EXPECT_EQ(*Parse({"--clock", "2026-12-22T03:00:00.5Z"}).clock, 1797908401);
}

TEST(CommandLineTest, ReadsTheFollowModeAndWhatItDrives) {
  bool ok = false;
  std::string error;
  const Options options = Parse(
      {"--follow", "25544", "--for", "30", "--interval", "0.2", "--downlink", "437.8e6",
       "--uplink=145990000", "--rotctld", "localhost", "--rigctld", "[::1]:4000", "--min-el", "5"},
      &ok, &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(options.mode, Mode::follow);
  EXPECT_EQ(options.follow_id, "25544");
  EXPECT_EQ(options.follow_for, 30.0);
  EXPECT_EQ(options.interval, 0.2);
  EXPECT_EQ(options.downlink, 437.8e6);
  EXPECT_EQ(options.uplink, 145990000.0);
  EXPECT_EQ(options.rotctld, "localhost");
  EXPECT_EQ(options.rigctld, "[::1]:4000");
  EXPECT_EQ(options.min_el, 5.0);
}

TEST(CommandLineTest, RefusesFollowValuesOutOfRangeAndFollowOptionsElsewhere) {
  const std::vector<std::vector<const char*>> cases = {
      {"--follow", "1", "--for", "0"},
      {"--follow", "1", "--for", "x"},
      {"--follow", "1", "--interval", "0.001"},
      {"--follow", "1", "--downlink", "-5"},
      {"--follow", "1", "--uplink", "0"},
      {"--follow", "1", "--min-el", "91"},
      {"--follow", "1", "--rotctld", ""},
      {"--follow", ""},
      {"--follow", "1", "--once"},
      {"--rotctld", "localhost"},
      {"--passes", "--rigctld", "localhost"},
      {"--for", "10"},
      {"--interval", "1"},
  };
  for (const auto& words : cases) {
    bool ok = true;
    std::string error;
    Parse(words, &ok, &error);
    EXPECT_FALSE(ok) << words[0] << " " << words.back();
    EXPECT_FALSE(error.empty());
  }
}

TEST(CommandLineTest, ReadsTheRotatorAndRadioSettingsOfTheFollowMode) {
  bool ok = false;
  std::string error;
  Options options = Parse({"--follow", "25544", "--downlink", "10489.55M", "--downlink-offset",
                           "9750MHz", "--uplink", "2400.1M", "--uplink-offset", "-1968M", "--mode",
                           "usb", "--rotator-step", "2.5", "--park", "180,10"},
                          &ok, &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_DOUBLE_EQ(*options.downlink, 10489.55e6);
  EXPECT_DOUBLE_EQ(options.downlink_offset, 9750e6);
  EXPECT_DOUBLE_EQ(*options.uplink, 2400.1e6);
  EXPECT_DOUBLE_EQ(options.uplink_offset, -1968e6);
  EXPECT_EQ(options.radio_mode, "USB");
  EXPECT_EQ(options.rotator_step, 2.5);
  EXPECT_EQ(options.park, Options::Park::fixed);
  EXPECT_EQ(options.park_azimuth, 180.0);
  EXPECT_EQ(options.park_elevation, 10.0);
  options = Parse({"--follow", "25544", "--park", "no", "--rotator-step", "0"}, &ok, &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(options.park, Options::Park::none);
  EXPECT_EQ(options.rotator_step, 0.0);
  options = Parse({"--follow", "25544"}, &ok, &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(options.park, Options::Park::next_rise);
  EXPECT_FALSE(options.rotator_step);
  EXPECT_EQ(options.radio_mode, "");
}

TEST(CommandLineTest, RefusesBadRotatorAndRadioSettings) {
  struct Case {
    std::vector<const char*> words;
    const char* error;
  };
  const Case cases[] = {
      {{"--follow", "1", "--downlink", "437.800"},
       "--downlink 437.800: did you mean 437.800 MHz? write 437.800M"},
      {{"--once", "--uplink", "145990"}, "--uplink 145990: did you mean 145990 kHz? write 145990k"},
      {{"--follow", "1", "--uplink-offset", "116"},
       "--uplink-offset 116: did you mean 116 MHz? write 116M"},
      {{"--follow", "1", "--mode", "SSB"},
       "invalid --mode 'SSB' (expected one of hamlib's modes: "},
      {{"--follow", "1", "--rotator-step", "-1"},
       "invalid --rotator-step '-1' (expected degrees from 0 to 90)"},
      {{"--follow", "1", "--park", "yes"},
       "invalid --park 'yes' (expected no, or AZ,EL in degrees"},
      {{"--follow", "1", "--park", "400,10"}, "invalid --park '400,10'"},
      {{"--follow", "1", "--park", "180"}, "invalid --park '180'"},
      {{"--once", "--park", "no"}, "--park is not an option of --once ("},
      {{"--passes", "--rotator-step", "2"}, "--rotator-step is not an option of --passes ("},
      {{"--once", "--mode", "FM"}, "--mode is not an option of --once ("},
      {{"--once", "--downlink-offset", "116M"}, "--downlink-offset is not an option of --once ("},
  };
  for (const Case& c : cases) {
    bool ok = true;
    std::string error;
    Parse(c.words, &ok, &error);
    EXPECT_FALSE(ok) << c.words.back();
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// Which mode takes which long option: a mode that would not use an option
// refuses it, naming the option and the mode, wherever the mode word stands.
TEST(CommandLineTest, EachLongOptionServesOnlyTheModesThatUseIt) {
  struct ModeWords {
    const char* name;  // as the message names it
    std::vector<const char*> words;
  };
  const std::vector<ModeWords> modes = {{"the display", {}},
                                        {"--once", {"--once"}},
                                        {"--ephemeris", {"--ephemeris"}},
                                        {"--passes", {"--passes"}},
                                        {"--follow", {"--follow", "25544"}},
                                        {"--map", {"--map", "x.svg"}}};
  struct Case {
    std::vector<const char*> words;
    std::string accepted_by;  // d display, o once, e ephemeris, p passes, f follow, m map
  };
  const std::vector<Case> cases = {
      {{"--tsince", "0"}, "e"},
      {{"--at", "2026-12-22T03:00:00Z"}, "e"},
      {{"--from", "2026-12-22T03:00:00Z"}, "ep"},
      {{"--to", "2026-12-22T03:00:00Z"}, "e"},
      {{"--step", "60"}, "e"},
      {{"--clock", "2026-12-22T03:00:00Z"}, "dofm"},
      {{"--days", "2"}, "p"},
      {{"--jobs", "2"}, "oep"},
      {{"--select", "25544"}, "doepfm"},
      {{"--format", "json"}, "oepf"},
      {{"--frame", "look"}, "e"},
      {{"--refraction"}, "doepf"},
      {{"--visible"}, "p"},
      {{"--mutual"}, "p"},
      {{"--station", "JO02"}, "doepfm"},
      {{"--local"}, "doepfm"},
      {{"--min-el", "10"}, "pfm"},
      {{"--sort", "time"}, "p"},
      {{"--max-age", "1h"}, "doepfm"},
      {{"--insecure"}, "doepfm"},
      {{"--max-element-age", "30"}, "doepfm"},
      {{"--no-config"}, "doepfm"},
      {{"--show-config"}, "doepfm"},
      {{"--for", "10"}, "f"},
      {{"--interval", "2"}, "f"},
      {{"--downlink", "437e6"}, "oef"},
      {{"--uplink", "145e6"}, "oef"},
      {{"--rotctld", "localhost"}, "f"},
      {{"--rigctld", "localhost"}, "f"},
      {{"--downlink-offset", "116M"}, "f"},
      {{"--uplink-offset", "116M"}, "f"},
      {{"--mode", "FM"}, "f"},
      {{"--rotator-step", "2"}, "f"},
      {{"--park", "no"}, "f"},
      {{"--size", "720x360"}, "m"},
      {{"--track", "90"}, "m"},
      {{"--plot", "sky.svg"}, "p"},
  };
  for (const Case& c : cases) {
    for (std::size_t m = 0; m < modes.size(); ++m) {
      const bool accepted = c.accepted_by.find("doepfm"[m]) != std::string::npos;
      // The option both before and after the mode's words.
      for (const bool option_first : {false, true}) {
        std::vector<const char*> words = option_first ? c.words : modes[m].words;
        const std::vector<const char*>& rest = option_first ? modes[m].words : c.words;
        words.insert(words.end(), rest.begin(), rest.end());
        bool ok = !accepted;
        std::string error;
        Parse(words, &ok, &error);
        const std::string what = std::string(c.words[0]) + " in " + modes[m].name;
        EXPECT_EQ(ok, accepted) << what << ": " << error;
        if (!accepted) {
          EXPECT_EQ(
              error.rfind(std::string(c.words[0]) + " is not an option of " + modes[m].name + " (",
                          0),
              0u)
              << error;
        }
      }
    }
    // --help runs no mode: it takes everything.
    std::vector<const char*> words = {"--help"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(Parse(words).mode, Mode::help) << c.words[0];
  }
}

TEST(CommandLineTest, TheWideDisplayTakesLocalTimeADownlinkAndAMinimumElevation) {
  for (const char* word : {"wide", "WIDE", "wid"}) {
    bool ok = false;
    std::string error;
    const Options options = Parse(
        {word, "--local", "--downlink", "437.8e6", "--min-el", "10", "keps", "k.tle"}, &ok, &error);
    EXPECT_TRUE(ok) << word << ": " << error;
    EXPECT_TRUE(options.wide);
    EXPECT_EQ(options.mode, Mode::display);
    EXPECT_TRUE(options.local_time);
    EXPECT_EQ(options.downlink, 437.8e6);
    EXPECT_EQ(options.min_el, 10);
  }
  // The word may come after them, as every option word may.
  EXPECT_TRUE(Parse({"--min-el", "5", "wide"}).wide);
  bool ok = true;
  std::string error;
  Parse({"--min-el", "10"}, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error,
            "--min-el is not an option of the display (it serves --passes, --follow, --map and "
            "the wide display)");
  EXPECT_FALSE(Parse({"--once"}).wide);
}

TEST(CommandLineTest, NamesTheModesThatServeARefusedOption) {
  bool ok = true;
  std::string error;
  Parse({"--ephemeris", "--clock", "now"}, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error,
            "--clock is not an option of --ephemeris (it serves the display, --once, --follow and "
            "--map)");
}

}  // namespace
}  // namespace tletrack::cli
