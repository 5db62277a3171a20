// --local in every mode that prints times: the same moments, written in the
// local zone with its offset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "options/time_text.h"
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

// The program runs of one test under a zone of its own.
class LocalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("TZ");
    had_ = saved != nullptr;
    if (had_) saved_ = saved;
    ::setenv("TZ", "XYZ-5:30", 1);
  }
  void TearDown() override {
    if (had_) {
      ::setenv("TZ", saved_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
  }

 private:
  bool had_ = false;
  std::string saved_;
};

// Column `key` of every row of a CSV answer.
std::vector<std::string> Column(const std::string& csv, const std::string& key) {
  const std::vector<std::string> lines = Lines(csv);
  std::vector<std::string> values;
  if (lines.empty()) return values;
  const std::vector<std::string> keys = CsvFields(lines[0]);
  std::size_t at = 0;
  while (at < keys.size() && keys[at] != key) ++at;
  for (std::size_t i = 1; i < lines.size(); ++i) values.push_back(CsvFields(lines[i]).at(at));
  return values;
}

TEST_F(LocalZone, EveryModeThatPrintsTimesWritesTheSameMomentsLocally) {
  const std::vector<std::vector<std::string>> runs = {
      {"--ephemeris", "keps", kSample, "--at", "2026-12-22T03:00:00.5Z"},
      {"--ephemeris", "keps", kSample, "--tsince", "0,90.25"},
      {"--ephemeris", "keps", kSample, "--from", "2026-12-22T03:00:00Z", "--to",
       "2026-12-22T03:02:00Z", "--step", "60", "--frame", "look", "station", kStation},
      {"--follow", "25544", "keps", kSample, "station", kStation, "--clock",
       "2026-12-22T03:00:00.2Z", "--for", "1", "--interval", "0.5"},
  };
  for (std::vector<std::string> run : runs) {
    const ProgramResult utc = RunProgram(run);
    ASSERT_EQ(utc.status, 0) << run[0] << ": " << utc.err;
    run.push_back("--local");
    const ProgramResult local = RunProgram(run);
    ASSERT_EQ(local.status, 0) << run[0] << ": " << local.err;
    const std::vector<std::string> utc_times = Column(utc.out, "time");
    const std::vector<std::string> local_times = Column(local.out, "time");
    ASSERT_EQ(local_times.size(), utc_times.size());
    ASSERT_FALSE(utc_times.empty()) << utc.out;
    for (std::size_t i = 0; i < utc_times.size(); ++i) {
      EXPECT_EQ(local_times[i].substr(local_times[i].size() - 6), "+05:30") << local_times[i];
      double utc_moment = 0, local_moment = 1;
      ASSERT_TRUE(cli::ParseTimeExact(utc_times[i], 0, &utc_moment)) << utc_times[i];
      ASSERT_TRUE(cli::ParseTimeExact(local_times[i], 0, &local_moment)) << local_times[i];
      EXPECT_EQ(local_moment, utc_moment) << local_times[i] << " " << utc_times[i];
    }
    // Nothing but the times changes.
    EXPECT_EQ(Lines(local.out).size(), Lines(utc.out).size());
  }
  const ProgramResult ephemeris =
      RunProgram({"--ephemeris", "keps", kSample, "--at", "2026-12-22T03:00:00.5Z", "--local"});
  EXPECT_EQ(Column(ephemeris.out, "time").at(0), "2026-12-22T08:30:00.500+05:30");
  const ProgramResult follow =
      RunProgram({"--follow", "25544", "keps", kSample, "station", kStation, "--clock",
                  "2026-12-22T03:00:00Z", "--for", "1", "--local"});
  EXPECT_EQ(Column(follow.out, "time").at(0), "2026-12-22T08:30:00.000+05:30");
}

TEST_F(LocalZone, TheMapIsTitledWithTheLocalTime) {
  const TempFile map("", ".svg");
  const ProgramResult r = RunProgram(
      {"--map", map.path(), "keps", kSample, "--clock", "2026-12-22T03:00:00Z", "--local"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = Slurp(map.path());
  EXPECT_NE(svg.find("world map at 2026-12-22T08:30:00+05:30"), std::string::npos);
  EXPECT_EQ(svg.find("2026-12-22T03:00:00Z"), std::string::npos);
}

TEST_F(LocalZone, TheOnceTableShowsTheLocalClock) {
  const ProgramResult r = RunProgram({"--once", "keps", kSample, "station", kStation, "--clock",
                                      "2026-12-22T03:00:00Z", "--local"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[1].find("Tue Dec 22 08:30:00 2026 +05:30"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace tletrack
