// Several stations in the batch modes: each station's rows, with a station
// column, are the rows of that station's run alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_file.h"

namespace tletrack {
namespace {

using testing_support::CsvFields;
using testing_support::Lines;
using testing_support::RunProgram;
using testing_support::TempFile;

const std::string kSample = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
const std::string kStation = std::string(TLETRACK_SAMPLE_DATA) + "/station.txt";

// The lines without the station column (the third), of the station named.
std::vector<std::string> RowsOf(const std::vector<std::string>& lines, const std::string& station) {
  std::vector<std::string> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = CsvFields(lines[i]);
    if (f.size() < 3 || f[2] != station) continue;
    const std::size_t first = lines[i].find(',', lines[i].find(',') + 1);
    const std::size_t second = lines[i].find(',', first + 1);
    rows.push_back(lines[i].substr(0, first) + lines[i].substr(second));
  }
  return rows;
}

std::vector<std::string> Body(const std::string& out) {
  std::vector<std::string> lines = Lines(out);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

TEST(SeveralStations, EachStationsPassesAreItsRunAlone) {
  const TempFile two("48.8566 2.3522 35 Paris\n-33.9 18.4 0 Cape Town\n");
  const std::vector<std::string> common = {"--passes", "keps",       kSample,
                                           "better",   "--from",     "2026-12-22T00:00:00Z",
                                           "--select", "25544,33591"};
  std::vector<std::string> all = common;
  all.insert(all.end(), {"station", kStation, "station", two.path(), "--station", "FN31pr"});
  const auto run = RunProgram(all);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "id,name,station,aos,aos_az,max_time,max_el,los,los_az,visible,age_days,status");
  const struct {
    std::vector<std::string> alone;
    std::string name;
  } stations[] = {{{"station", kStation}, "station"},
                  {{"--station", "48.8566,2.3522,35"}, "Paris"},
                  {{"--station", "-33.9,18.4"}, "Cape Town"},
                  {{"--station", "FN31pr"}, "FN31pr"}};
  std::size_t rows = 0;
  for (const auto& s : stations) {
    std::vector<std::string> args = common;
    args.insert(args.end(), s.alone.begin(), s.alone.end());
    const auto alone = RunProgram(args);
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(RowsOf(lines, s.name), Body(alone.out)) << s.name;
    EXPECT_FALSE(Body(alone.out).empty()) << s.name;
    rows += Body(alone.out).size();
  }
  EXPECT_EQ(rows, lines.size() - 1);
}

TEST(SeveralStations, OnceGivesARowPerObjectAndStation) {
  const auto run =
      RunProgram({"--once", "keps", kSample, "better", "station", kStation, "--station", "JO02",
                  "--clock", "2026-12-22T03:00:00Z", "--format", "csv", "--select", "25544"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0].substr(0, 23), "id,name,station,elevati");
  const auto alone =
      RunProgram({"--once", "keps", kSample, "better", "--station", "JO02", "--clock",
                  "2026-12-22T03:00:00Z", "--format", "csv", "--select", "25544"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(RowsOf(lines, "JO02"), Body(alone.out));
  EXPECT_EQ(RowsOf(lines, "station").size(), 1u);
}

TEST(SeveralStations, MutualWindowsNeedTwoStationsAndReachTheMinimum) {
  const auto one = RunProgram({"--passes", "keps", kSample, "station", kStation, "--mutual"});
  EXPECT_EQ(one.status, 2);
  EXPECT_EQ(one.err,
            "tletrack: --mutual needs two or more stations (station FILE, --station "
            "LAT,LON)\n");
  const auto visible = RunProgram({"--passes", "keps", kSample, "station", kStation, "--station",
                                   "JO02", "--mutual", "--visible"});
  EXPECT_EQ(visible.status, 2);
  EXPECT_EQ(visible.err, "tletrack: conflicting options: --mutual cannot go with --visible\n");
  const auto bad = RunProgram({"--passes", "keps", kSample, "--station", "JZ02"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("'JZ02'"), std::string::npos) << bad.err;
  const auto run = RunProgram({"--passes", "keps", kSample, "better", "station", kStation,
                               "--station", "JN18du", "--mutual", "--min-el", "5", "--from",
                               "2026-12-22T00:00:00Z", "--select", "25544"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], "id,name,start,end,duration_s,min_el");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = CsvFields(lines[i]);
    ASSERT_EQ(f.size(), 6u) << lines[i];
    EXPECT_LT(f[2], f[3]);
    EXPECT_GT(std::stoi(f[4]), 0);
    EXPECT_GE(std::stod(f[5]), 5.0);
  }
}

}  // namespace
}  // namespace tletrack
