// Faults of the program found by injecting them: output that cannot be
// written, clock times that cannot be written, bytes that are not UTF-8,
// a station file that is a directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_file.h"

namespace tletrack {
namespace {

using testing_support::CsvFields;
using testing_support::Lines;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::StandardOutput;
using testing_support::TempFile;

const std::string kData = TLETRACK_SAMPLE_DATA;
const std::string kSample = kData + "/sample.tle";
const std::string kStation = kData + "/station.txt";
const std::string kReference = std::string(TLETRACK_TEST_DATA) + "/reference.tle";
const std::string kClock = "2026-12-22T03:00:00Z";

TEST(ProgramFaults, EveryModeReportsOutputThatCannotBeWrittenWithStatusOne) {
  const std::vector<std::vector<std::string>> runs = {
      {"--help"},
      {"--version"},
      {"--once", "keps", kSample, "station", kStation, "--clock", kClock},
      {"--once", "aos", "keps", kSample, "station", kStation, "--clock", kClock},
      {"--once", "keps", kSample, "station", kStation, "--clock", kClock, "--format", "csv"},
      {"--once", "keps", kSample, "station", kStation, "--clock", kClock, "--format", "json"},
      {"--passes", "keps", kSample, "station", kStation, "--from", kClock},
      {"--passes", "keps", kSample, "station", kStation, "--from", kClock, "--format", "json"},
      {"--ephemeris", "keps", kSample, "--tsince", "0"},
      {"--ephemeris", "keps", kSample, "--at", kClock, "--format", "json"},
  };
  struct Output {
    StandardOutput where;
    const char* reason;
  };
  for (const Output& output : {Output{StandardOutput::full, "No space left on device"},
                               Output{StandardOutput::closed, "Bad file descriptor"}}) {
    for (const std::vector<std::string>& args : runs) {
      SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args.back() : "") + " / " + output.reason);
      const ProgramResult r = RunProgram(args, "", output.where);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err,
                std::string("tletrack: cannot write to standard output: ") + output.reason + "\n");
    }
  }
}

TEST(ProgramFaults, AStationFileThatIsADirectorySaysSo) {
  const std::string message =
      "tletrack: cannot read station file '" + kData + "': Is a directory\n";
  for (const std::string mode : {"--once", "--passes"}) {
    const char* start = mode == "--passes" ? "--from" : "--clock";
    const ProgramResult r = RunProgram({mode, "keps", kSample, "station", kData, start, kClock});
    EXPECT_EQ(r.status, 2) << mode;
    EXPECT_EQ(r.err, message) << mode;
    EXPECT_EQ(r.out, "") << mode;
  }
}

TEST(ProgramFaults, EphemerisLeavesTheTimeEmptyWhereTheClockCannotWriteIt) {
  // 1e300 minutes and its negative leave every calendar; about 1.1e9
  // minutes before the 1980 epoch is the year -113, 1.0e9 the year 79.
  const ProgramResult csv = RunProgram(
      {"--ephemeris", "better", "keps", kReference, "--tsince", "1e300,-1e300,-1.1e9,-1.0e9,0"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> lines = Lines(csv.out);
  ASSERT_EQ(lines.size(), 11u) << csv.out;
  // The shortest text that reads back as the same number, not 300 digits.
  const std::string huge = "1e+300";
  const std::regex iso("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{3})?Z");
  for (std::size_t set = 0; set < 2; ++set) {
    const auto row = [&](std::size_t k) { return CsvFields(lines[1 + set * 5 + k]); };
    EXPECT_EQ(row(0)[3], "");
    EXPECT_EQ(row(0)[4], huge);
    EXPECT_EQ(row(1)[3], "");
    EXPECT_EQ(row(1)[4], "-" + huge);
    EXPECT_EQ(row(2)[3], "");
    EXPECT_EQ(row(3)[3].substr(0, 4), "0079") << row(3)[3];
    EXPECT_TRUE(std::regex_match(row(3)[3], iso)) << row(3)[3];
    EXPECT_EQ(row(4)[3].substr(0, 4), "1980") << row(4)[3];
  }
  const ProgramResult json = RunProgram(
      {"--ephemeris", "better", "keps", kReference, "--tsince", "1e300", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"time\": null"), std::string::npos) << json.out;
}

TEST(ProgramFaults, RefusesClockAndPassWindowsThatReachBeyondTheYear9999) {
  const std::vector<std::vector<std::string>> runs = {
      {"--once", "keps", kSample, "station", kStation, "--clock", "9999-12-31T00:00:00Z"},
      {"--passes", "sun", "keps", kSample, "station", kStation, "--from", "9999-12-29T00:00:00Z"},
      {"--passes", "keps", kSample, "station", kStation, "--from", "9999-06-01T00:00:00Z", "--days",
       "300"},
  };
  for (const std::vector<std::string>& args : runs) {
    const ProgramResult r = RunProgram(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args.back();
    EXPECT_EQ(r.err.rfind("tletrack: invalid --", 0), 0u) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // The message quotes the time as given, even where it cannot be written back.
  const ProgramResult fraction = RunProgram(
      {"--once", "keps", kSample, "station", kStation, "--clock", "9999-12-31T23:59:59.9999Z"});
  EXPECT_EQ(fraction.status, 2);
  EXPECT_EQ(fraction.err.rfind("tletrack: invalid --clock '9999-12-31T23:59:59.9999Z' (", 0), 0u)
      << fraction.err;
  // The last window that still fits.
  const ProgramResult fits = RunProgram(
      {"--passes", "sun", "keps", kSample, "station", kStation, "--from", "9999-12-28T00:00:00Z"});
  EXPECT_EQ(fits.status, 0) << fits.err;
  const std::vector<std::string> lines = Lines(fits.out);
  ASSERT_GE(lines.size(), 2u) << fits.out;
  EXPECT_EQ(lines[1].rfind("-1,Sun,9999-12-28T", 0), 0u) << lines[1];
}

TEST(ProgramFaults, JsonReplacesBytesThatAreNotUtf8WhileCsvKeepsThem) {
  const std::string name = "CAF\xC3\xA9 \xFF\xE2\x82 \xF0\x9F\x9B\xB0 \xED\xA0\x80";
  const TempFile keps(name + "\n" +
                      "1 88888U          80275.98708465  .00073094  13844-3  66816-4 0    8\n"
                      "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518  105\n");
  const std::vector<std::string> args = {"--ephemeris", "better",   "keps",
                                         keps.path(),   "--tsince", "0"};
  // Bytes 0x80-0x9F outside a UTF-8 character are C1 controls of a
  // single-byte set (here 0x82 and 0x80) and go; the others stay.
  const std::string kept = "CAF\xC3\xA9 \xFF\xE2 \xF0\x9F\x9B\xB0 \xED\xA0";
  const ProgramResult csv = RunProgram(args);
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(CsvFields(Lines(csv.out).at(1))[1], kept);

  std::vector<std::string> json_args = args;
  json_args.insert(json_args.end(), {"--format", "json"});
  const ProgramResult json = RunProgram(json_args);
  ASSERT_EQ(json.status, 0) << json.err;
  // One replacement per maximal ill-formed part of what is kept: FF, the cut
  // E2, and ED and A0 (no character starts ED A0).
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string replaced =
      "\"CAF\xC3\xA9 " + fffd + fffd + " \xF0\x9F\x9B\xB0 " + fffd + fffd + "\"";
  EXPECT_NE(json.out.find("\"name\": " + replaced), std::string::npos) << json.out;
}

}  // namespace
}  // namespace tletrack
