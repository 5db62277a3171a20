// The conventions every command-line user expects: -h for --help, and "--"
// to end the long options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/options.h"
#include "support/run_program.h"

namespace tletrack::cli {
namespace {

using testing_support::ProgramResult;
using testing_support::RunProgram;

struct Parsed {
  bool ok = false;
  std::string error;
  Options options;
};

Parsed Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "tletrack");
  Parsed parsed;
  parsed.ok = ParseCommandLine(static_cast<int>(words.size()), words.data(), 0, &parsed.options,
                               &parsed.error);
  return parsed;
}

TEST(CommandLineConventions, ShortHelpIsHelpWhereverItStands) {
  for (const std::vector<const char*>& words : std::vector<std::vector<const char*>>{
           {"-h"}, {"better", "-h"}, {"--passes", "-h", "sun"}, {"-h", "--version"}}) {
    const Parsed parsed = Parse(words);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.mode, Mode::help) << words.size();
    EXPECT_TRUE(parsed.options.ignored_words.empty());
  }
  // Only the word itself: anything longer is an unknown word.
  const Parsed longer = Parse({"-hx"});
  EXPECT_EQ(longer.options.mode, Mode::display);
  EXPECT_EQ(longer.options.ignored_words, std::vector<std::string>{"-hx"});
}

TEST(CommandLineConventions, DoubleDashEndsTheLongOptionsButNotTheOptionWords) {
  const Parsed parsed = Parse({"--once", "--clock", "2026-12-22T03:00:00Z", "--", "best", "Sun",
                               "keps", "--x.tle", "--help", "-h", "--", "--passes"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.mode, Mode::once);
  EXPECT_TRUE(parsed.options.clock.has_value());
  EXPECT_EQ(parsed.options.tracker_quality, 2);
  EXPECT_TRUE(parsed.options.sun);
  EXPECT_EQ(parsed.options.keps_file, "--x.tle");
  // Words, not options: told about and ignored like any unknown word.
  EXPECT_EQ(parsed.options.ignored_words,
            (std::vector<std::string>{"--help", "-h", "--", "--passes"}));
}

TEST(CommandLineConventions, AFileNameAfterDoubleDashCanLookLikeALongOption) {
  const Parsed parsed = Parse({"--", "station", "--clock"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.station_file, "--clock");
  EXPECT_FALSE(parsed.options.clock.has_value());
  EXPECT_TRUE(parsed.options.ignored_words.empty());
  // A missing file name is still an error after it.
  EXPECT_FALSE(Parse({"--", "keps"}).ok);
}

TEST(CommandLineConventions, TheProgramPrintsTheSameHelpForShortAndLong) {
  const ProgramResult long_help = RunProgram({"--help"});
  const ProgramResult short_help = RunProgram({"-h"});
  EXPECT_EQ(long_help.status, 0);
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.err, "");
  EXPECT_NE(long_help.out.find("usage: tletrack"), std::string::npos);
  EXPECT_EQ(short_help.out, long_help.out);
}

TEST(CommandLineConventions, TheProgramWarnsOfAnOptionAfterDoubleDash) {
  const ProgramResult r = RunProgram({"--version", "--", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("tletrack ", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "tletrack: ignoring unknown word '--help'\n");
}

TEST(CommandLineConventions, TheProgramRefusesAnOptionItsModeDoesNotUse) {
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--ephemeris", "--visible", "--tsince", "0"},
                                             {"--sort", "time", "--ephemeris", "--at", "now"}}) {
    const ProgramResult r = RunProgram(words);
    const std::string option = words[0] == "--ephemeris" ? words[1] : words[0];
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_EQ(
        r.err.rfind("tletrack: " + option + " is not an option of --ephemeris (it serves ", 0), 0u)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace tletrack::cli
