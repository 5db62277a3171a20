// Names in the batch modes, the follow mode and messages are the whole names
// as read, so that each can be given back to --select; only the display's
// narrow table cuts them at their first '('.
#include <gtest/gtest.h>

#include <set>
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
using testing_support::Slurp;
using testing_support::TempFile;

const std::string kData = TLETRACK_SAMPLE_DATA;
const std::string kSample = kData + "/sample.tle";
const std::string kStation = kData + "/station.txt";
const std::string kAt = "2026-12-22T03:00:00Z";

// The sample's names that hold a '(', as its name lines have them.
const std::vector<std::string> kWhole = {"ISS (ZARYA)", "GPS BIIF-12  (PRN 32)",
                                         "METEOSAT-11 (MSG-4)"};

std::vector<std::string> ModeWords(const std::string& mode) {
  if (mode == "once") return {"--once", "station", kStation, "--clock", kAt};
  if (mode == "passes") return {"--passes", "station", kStation, "--from", kAt, "--days", "2"};
  if (mode == "ephemeris") return {"--ephemeris", "--at", kAt};
  return {"--follow", "41328", "station", kStation, "--clock", kAt, "--for", "1"};
}

TEST(WholeNames, EveryOutputWritesThemAndSelectTakesThemBack) {
  for (const std::string mode : {"once", "passes", "ephemeris", "follow"}) {
    for (const char* format : {"csv", "json"}) {
      SCOPED_TRACE(mode + " " + format);
      std::vector<std::string> run = ModeWords(mode);
      run.insert(run.end(), {"keps", kSample, "better", "--format", format});
      const ProgramResult r = RunProgram(run);
      ASSERT_EQ(r.status, 0) << r.err;
      for (const std::string& name : kWhole) {
        if (mode == "follow" && name != kWhole[1]) continue;
        const std::string written =
            std::string(format) == "csv" ? "," + name + "," : "\"name\": \"" + name + "\"";
        EXPECT_NE(r.out.find(written), std::string::npos) << name << " in\n" << r.out;
      }
    }
  }
  // Each name as the CSV writes it selects its set alone.
  const ProgramResult all = RunProgram(
      {"--once", "keps", kSample, "station", kStation, "--clock", kAt, "--format", "csv"});
  ASSERT_EQ(all.status, 0) << all.err;
  std::set<std::string> ids;
  for (std::size_t i = 1; i < Lines(all.out).size(); ++i) {
    const std::vector<std::string> f = CsvFields(Lines(all.out)[i]);
    const ProgramResult one = RunProgram({"--once", "keps", kSample, "station", kStation, "--clock",
                                          kAt, "--format", "csv", "--select", f[1]});
    ASSERT_EQ(one.status, 0) << f[1] << ": " << one.err;
    const std::vector<std::string> lines = Lines(one.out);
    ASSERT_EQ(lines.size(), 2u) << f[1];
    EXPECT_EQ(CsvFields(lines[1])[0], f[0]) << f[1];
    ids.insert(f[0]);
  }
  EXPECT_EQ(ids.size(), 12u);
}

TEST(WholeNames, NameLinesAreTrimmedAsRead) {
  const std::string sets = Slurp(kSample);
  // The first set's name line with blanks around it.
  const TempFile padded(
      "   " + sets.substr(0, sets.find('\n')) + "   \t" + sets.substr(sets.find('\n')), ".tle");
  const ProgramResult r =
      RunProgram({"--ephemeris", "keps", padded.path(), "--at", kAt, "--select", "25544"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(CsvFields(Lines(r.out).at(1))[1], "ISS (ZARYA)");
}

TEST(WholeNames, MessagesNameTheWholeNames) {
  const ProgramResult r =
      RunProgram({"--follow", "*(*", "keps", kSample, "station", kStation, "--clock", kAt});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tletrack: --follow '*(*' matches 3 objects, not one: 25544 ISS (ZARYA), 41328 GPS "
            "BIIF-12  (PRN 32), 40732 METEOSAT-11 (MSG-4)\n");
}

TEST(WholeNames, TheOnceTableKeepsTheDisplaysCut) {
  const ProgramResult r =
      RunProgram({"--once", "keps", kSample, "station", kStation, "--clock", kAt});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[5].substr(0, 14), "ISS           ");
  for (const std::string& line : lines) EXPECT_EQ(line.find('('), std::string::npos) << line;
}

}  // namespace
}  // namespace tletrack
