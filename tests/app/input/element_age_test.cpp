// How far element sets are from the time asked: the age_days columns and
// the warning about stale sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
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
constexpr double kDay = 86400;

// The epochs of a two-line file read from its columns 19-32 (two-digit year
// in this century, day of the year from 1.0), as clock seconds by catalogue
// number.
std::map<int, double> Epochs(const std::string& path) {
  std::map<int, double> epochs;
  for (const std::string& line : Lines(Slurp(path))) {
    if (line.rfind("1 ", 0) != 0) continue;
    const int year = 2000 + std::stoi(line.substr(18, 2));
    const double day = std::stod(line.substr(20, 12));
    // Days from 1970 to 1 January of the year.
    long long days = 0;
    for (int y = 1970; y < year; ++y)
      days += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
    epochs[std::stoi(line.substr(2, 5))] = (static_cast<double>(days) + day - 1) * kDay;
  }
  return epochs;
}

double Seconds(int year, int month, int day) {
  // Enough for the dates below: days from 1970 by the months' lengths.
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  long long days = 0;
  for (int y = 1970; y < year; ++y)
    days += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
  for (int m = 1; m < month; ++m) days += kMonthDays[m - 1] + (m == 2 && year % 4 == 0);
  return static_cast<double>(days + day - 1) * kDay;
}

TEST(ElementAge, OnceAndPassesGiveTheDaysFromEachEpochToTheRowsTime) {
  const std::map<int, double> epochs = Epochs(kSample);
  ASSERT_EQ(epochs.size(), 12u);
  // Before the epochs and a month after them.
  for (const char* clock : {"2026-12-20T00:00:00Z", "2027-01-21T03:00:00Z"}) {
    const double at = std::string(clock) == "2026-12-20T00:00:00Z"
                          ? Seconds(2026, 12, 20)
                          : Seconds(2027, 1, 21) + 3 * 3600;
    const ProgramResult once = RunProgram({"--once", "keps", kSample, "station", kStation, "better",
                                           "sun", "--clock", clock, "--format", "csv"});
    ASSERT_EQ(once.status, 0) << once.err;
    const std::vector<std::string> lines = Lines(once.out);
    ASSERT_EQ(CsvFields(lines[0])[10], "age_days");
    int checked = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = CsvFields(lines[i]);
      const int id = std::stoi(f[0]);
      if (id < 0) {
        EXPECT_EQ(f[10], "") << lines[i];
        continue;
      }
      char expected[32];
      std::snprintf(expected, sizeof expected, "%.1f", (at - epochs.at(id)) / kDay);
      EXPECT_EQ(f[10], expected) << lines[i];
      ++checked;
    }
    EXPECT_EQ(checked, 12);
  }
  const ProgramResult passes = RunProgram({"--passes", "keps", kSample, "station", kStation,
                                           "better", "--from", "2027-01-21T00:00:00Z"});
  ASSERT_EQ(passes.status, 0) << passes.err;
  const std::vector<std::string> lines = Lines(passes.out);
  ASSERT_GT(lines.size(), 10u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = CsvFields(lines[i]);
    // max_time: "2027-01-21T05:08:40Z".
    const std::string& max_time = f[4];
    const double at = Seconds(std::stoi(max_time.substr(0, 4)), std::stoi(max_time.substr(5, 2)),
                              std::stoi(max_time.substr(8, 2))) +
                      std::stoi(max_time.substr(11, 2)) * 3600 +
                      std::stoi(max_time.substr(14, 2)) * 60 + std::stoi(max_time.substr(17, 2));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.1f", (at - epochs.at(std::stoi(f[0]))) / kDay);
    EXPECT_EQ(f[9], expected) << lines[i];
  }
}

// The sample's sets with two more: one 56 days before the clock of the
// cases below and one 13.9 days before it, just inside the default.
std::string MixedSets() {
  std::string text = Slurp(kSample);
  const std::string line1 = "1 25544U 98067A   26355.98049212  .00002078  00000-0  38550-4 0  9998";
  const std::string line2 = "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614";
  // The modulo-10 checksum in column 69 made to hold again.
  const auto checked = [](std::string line) {
    int sum = 0;
    for (std::size_t i = 0; i < 68; ++i) {
      if (line[i] >= '0' && line[i] <= '9') sum += line[i] - '0';
      if (line[i] == '-') sum += 1;
    }
    line[68] = static_cast<char>('0' + sum % 10);
    return line;
  };
  const auto set = [&](const char* name, const char* id, const char* epoch) {
    return std::string(name) + "\n" +
           checked("1 " + std::string(id) + line1.substr(7, 11) + epoch + line1.substr(32)) + "\n" +
           checked("2 " + std::string(id) + line2.substr(7)) + "\n";
  };
  return text + set("OLD", "25500", "26300.00000000") + set("RECENT", "25501", "26342.22500000");
}

TEST(ElementAge, WarnsOfTheStaleSetsWithTheirCountAndTheOldest) {
  const TempFile mixed(MixedSets(), ".tle");
  const std::string tail = "; positions drift by kilometres a day\n";
  struct Case {
    std::vector<std::string> words;
    std::string warning;  // after "tletrack: ", empty: none
  };
  // 2026-12-22T03:00:00Z is day 356.125: OLD is 56.125 days old, RECENT 13.9.
  const std::vector<Case> cases = {
      {{"--clock", "2026-12-22T03:00:00Z"},
       "1 element set is more than 14 days from 2026-12-22 (oldest: 25500, 56.1 days)"},
      {{"--clock", "2026-12-22T03:00:00Z", "--max-element-age", "13.5"},
       "2 element sets are more than 13.5 days from 2026-12-22 (oldest: 25500, 56.1 days)"},
      {{"--clock", "2026-12-22T03:00:00Z", "--max-element-age", "56.2"}, ""},
      {{"--clock", "2026-12-22T03:00:00Z", "--max-element-age", "0"}, ""},
      {{"--clock", "2036-12-22T03:00:00Z", "--max-element-age", "0"}, ""},
      // Sets ahead of the time asked are as far from it.
      {{"--clock", "2026-10-01T00:00:00Z"},
       "14 element sets are more than 14 days from 2026-10-01 (oldest: 25544, 82.0 days)"},
      {{"--clock", "2036-12-22T03:00:00Z", "--select", "OLD,HST"},
       "2 element sets are more than 14 days from 2036-12-22 (oldest: 25500, 3709 days)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> run = {"--once", "keps", mixed.path(), "station", kStation};
    run.insert(run.end(), c.words.begin(), c.words.end());
    const ProgramResult r = RunProgram(run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.warning.empty() ? "" : "tletrack: " + c.warning + tail) << c.words.back();
  }
}

TEST(ElementAge, EveryModeWarnsAtTheTimeAskedOnStandardErrorOnly) {
  const TempFile mixed(MixedSets(), ".tle");
  const std::string warning =
      "tletrack: 1 element set is more than 14 days from 2026-12-22 (oldest: 25500, 56.1 days); "
      "positions drift by kilometres a day\n";
  const std::string at = "2026-12-22T03:00:00Z";
  const TempFile map("", ".svg");
  const std::vector<std::vector<std::string>> runs = {
      {"--once", "station", kStation, "--clock", at},
      {"--once", "station", kStation, "--clock", at, "--format", "json"},
      {"--passes", "station", kStation, "--from", at, "--days", "0.2"},
      {"--ephemeris", "--at", at},
      {"--ephemeris", "--from", at, "--to", "2026-12-22T03:10:00Z", "--step", "300"},
      {"--follow", "OLD", "station", kStation, "--clock", at, "--for", "1"},
      {"--map", map.path(), "--clock", at},
  };
  for (std::vector<std::string> run : runs) {
    run.insert(run.end(), {"keps", mixed.path()});
    const ProgramResult warned = RunProgram(run);
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_EQ(warned.err, warning) << run[0];
    run.insert(run.end(), {"--max-element-age", "0"});
    const ProgramResult quiet = RunProgram(run);
    EXPECT_EQ(quiet.err, "") << run[0];
    EXPECT_EQ(quiet.out, warned.out) << run[0];
  }
  // Minutes after each epoch are never far from it.
  const ProgramResult tsince =
      RunProgram({"--ephemeris", "keps", mixed.path(), "--tsince", "0,1440"});
  EXPECT_EQ(tsince.status, 0);
  EXPECT_EQ(tsince.err, "");
}

}  // namespace
}  // namespace tletrack
