#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input/tracked_objects.h"
#include "options/options.h"
#include "options/time_text.h"
#include "support/temp_file.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::TempFile;

constexpr double kDegrees = 57.29577951308232;
constexpr double kRadians = 1.0 / kDegrees;
const std::string kSample = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
const std::string kStation = std::string(TLETRACK_SAMPLE_DATA) + "/station.txt";
const std::string kFrom = "2026-12-22T00:00:00Z";
const std::string kHeader = "id,name,aos,aos_az,max_time,max_el,los,los_az,visible,age_days,status";
// Cambridge, as in data/station.txt.
const double kStationLat = 52.2053 * kRadians;
const double kStationLon = 0.1218 * kRadians;

struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

ProgramRun RunProgram(const std::string& arguments) {
  const TempFile err("");
  const std::string command = std::string(TLETRACK_EXE) + " " + arguments + " 2>" + err.path();
  ProgramRun run{};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "", "popen failed"};
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(err.path());
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

// The pass list of the bundled sample; `options` follow the two files.
ProgramRun SamplePasses(const std::string& options, const std::string& station = kStation) {
  return RunProgram("--passes keps " + kSample + " station " + station + " " + options);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

struct Row {
  int id;
  std::string name, aos, aos_az, max_time, max_el, los, los_az, visible, age_days, status;
};

std::vector<Row> ParseCsv(const std::string& out) {
  std::vector<Row> rows;
  const std::vector<std::string> lines = Split(out, '\n');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string> f = Split(lines[i], ',');
    if (f.size() != 11) {
      ADD_FAILURE() << "not eleven fields: " << lines[i];
      continue;
    }
    rows.push_back({std::stoi(f[0]), f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]});
  }
  return rows;
}

std::vector<Row> RowsOf(const std::vector<Row>& rows, int id) {
  std::vector<Row> selected;
  for (const Row& row : rows) {
    if (row.id == id) selected.push_back(row);
  }
  return selected;
}

// One object's rows from a pass list of the sample that must succeed.
std::vector<Row> SampleRows(int id, const std::string& options,
                            const std::string& station = kStation) {
  const ProgramRun run = SamplePasses(options, station);
  EXPECT_EQ(run.status, 0) << run.err;
  return RowsOf(ParseCsv(run.out), id);
}

// The space station over a day from kFrom, with SGP4.
const std::string kIssDay = "better --from " + kFrom;

std::int64_t Seconds(const std::string& iso) {
  std::int64_t seconds = 0;
  EXPECT_TRUE(cli::ParseTime(iso, 0, &seconds)) << iso;
  return seconds;
}

// The object as the library sees it, on the tracker family of the run.
ZvSatelliteData Loaded(int id, int tracker_quality, bool sun = false) {
  cli::Options options;
  options.keps_file = kSample;
  options.tracker_quality = tracker_quality;
  options.sun = sun;
  std::vector<ZvSatelliteData> records;
  std::string error;
  EXPECT_TRUE(cli::LoadTrackedObjects(options, &records, &error)) << error;
  for (const ZvSatelliteData& record : records) {
    if (record.sat_id == id) return record;
  }
  ADD_FAILURE() << "no object " << id;
  return {};
}

struct Look {
  double az, el;  // degrees, azimuth 0-360
};

Look LookAt(const ZvSatelliteData& record, std::int64_t time) {
  ZvSatelliteData copy = record;
  copy.TimeT = time;
  copy.iflag = 1;
  Viewpoint(&copy);
  double az = 0, el = 0, range = 0;
  SatelliteObservation(copy, kStationLat, kStationLon, &az, &el, &range);
  az *= kDegrees;
  return {az < 0 ? az + 360.0 : az, el * kDegrees};
}

TEST(PassesCommand, ListsConsistentPassesOfTheSpaceStation) {
  const ProgramRun run = SamplePasses(kIssDay);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.out.substr(0, run.out.find('\n')), kHeader);

  const ZvSatelliteData iss = Loaded(25544, 1);
  const std::vector<Row> rows = RowsOf(ParseCsv(run.out), 25544);
  ASSERT_GE(rows.size(), 3u) << run.out;
  const std::int64_t from = Seconds(kFrom);
  std::int64_t previous_los = from;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.aos);
    EXPECT_EQ(row.name, "ISS (ZARYA)");
    EXPECT_EQ(row.status, "ok");
    const std::int64_t aos = Seconds(row.aos);
    const std::int64_t top = Seconds(row.max_time);
    const std::int64_t los = Seconds(row.los);
    EXPECT_GT(aos, previous_los);
    EXPECT_LT(aos, from + 86400);
    EXPECT_LT(aos, top);
    EXPECT_LT(top, los);
    previous_los = los;

    // Rise and set to the second: the first second up, the first second down.
    EXPECT_GE(LookAt(iss, aos).el, 0.0);
    EXPECT_LT(LookAt(iss, aos - 1).el, 0.0);
    EXPECT_LT(LookAt(iss, los).el, 0.0);
    EXPECT_GE(LookAt(iss, los - 1).el, 0.0);
    EXPECT_NEAR(LookAt(iss, aos).el, 0.0, 0.1);
    EXPECT_NEAR(LookAt(iss, los).el, 0.0, 0.1);
    EXPECT_NEAR(std::stod(row.aos_az), LookAt(iss, aos).az, 0.005);
    EXPECT_NEAR(std::stod(row.los_az), LookAt(iss, los).az, 0.005);

    const double highest = LookAt(iss, top).el;
    EXPECT_NEAR(std::stod(row.max_el), highest, 0.005);
    EXPECT_GE(highest, LookAt(iss, top - 1).el);
    EXPECT_GE(highest, LookAt(iss, top + 1).el);
    EXPECT_GT(highest, LookAt(iss, top - 60).el);
    EXPECT_GT(highest, LookAt(iss, top + 60).el);
  }
}

TEST(PassesCommand, MissesNoPassThatRisesWellAboveTheHorizon) {
  const std::vector<Row> rows = SampleRows(25544, kIssDay);
  const ZvSatelliteData iss = Loaded(25544, 1);

  // Every interval above the horizon, sampled every 10 s, that climbs past
  // 5 degrees must be one of the listed passes.
  const std::int64_t from = Seconds(kFrom);
  std::int64_t rise = 0;
  double top = -90.0;
  int found = 0;
  for (std::int64_t t = from; t < from + 86400 + 3600; t += 10) {
    const double el = LookAt(iss, t).el;
    if (el >= 0 && rise == 0) {
      rise = t;
      top = el;
    } else if (el >= 0) {
      top = std::max(top, el);
    } else if (rise != 0) {
      if (top > 5.0 && rise > from && rise < from + 86400) {
        ++found;
        bool listed = false;
        for (const Row& row : rows) listed |= std::llabs(Seconds(row.aos) - rise) <= 10;
        EXPECT_TRUE(listed) << "pass rising near " << cli::IsoTime(rise);
      }
      rise = 0;
    }
  }
  EXPECT_GE(found, 2);
}

TEST(PassesCommand, ObjectUpAtTheStartHasNoAos) {
  const std::vector<Row> rows = SampleRows(25544, kIssDay);
  ASSERT_FALSE(rows.empty());
  const std::int64_t inside = Seconds(rows[0].aos) + 120;

  const std::vector<Row> later =
      SampleRows(25544, "better --days 0.05 --from " + cli::IsoTime(inside));
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later[0].aos, "");
  EXPECT_EQ(later[0].aos_az, "");
  EXPECT_EQ(later[0].los, rows[0].los);
  EXPECT_EQ(later[0].los_az, rows[0].los_az);
  EXPECT_GE(Seconds(later[0].max_time), inside);
}

TEST(PassesCommand, FollowsAPassThatRisesJustBeforeTheWindowEnds) {
  const std::vector<Row> rows = SampleRows(25544, kIssDay);
  ASSERT_FALSE(rows.empty());
  const Row& last = rows.back();
  // A window from kFrom that closes `offset` seconds after the last rise.
  auto closing_after_last_rise = [&](std::int64_t offset) {
    char days[32];
    std::snprintf(days, sizeof days, "%.9f",
                  (Seconds(last.aos) + offset - Seconds(kFrom)) / 86400.0);
    return SampleRows(25544, kIssDay + " --days " + days);
  };

  // 30 s after: the pass is still listed, and complete, its set lying
  // beyond the window.
  const std::vector<Row> shorter = closing_after_last_rise(30);
  ASSERT_EQ(shorter.size(), rows.size());
  EXPECT_EQ(shorter.back().aos, last.aos);
  EXPECT_EQ(shorter.back().max_time, last.max_time);
  EXPECT_EQ(shorter.back().los, last.los);
  // 30 s before: it is left out.
  EXPECT_EQ(closing_after_last_rise(-30).size(), rows.size() - 1);
}

TEST(PassesCommand, GeostationaryObjectsEndTheScan) {
  // Seen from Cambridge the geostationary satellite at 25 degrees east
  // never sets; from 85 degrees north it never rises.
  const std::vector<Row> rows = SampleRows(40732, "--days 2 --from " + kFrom);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "METEOSAT-11 (MSG-4)");
  EXPECT_EQ(rows[0].aos, "");
  EXPECT_EQ(rows[0].los, "");
  const ZvSatelliteData meteosat = Loaded(40732, 0);
  const std::int64_t top = Seconds(rows[0].max_time);
  EXPECT_GE(top, Seconds(kFrom));
  EXPECT_LE(top, Seconds(kFrom) + 2 * 86400);
  EXPECT_NEAR(std::stod(rows[0].max_el), LookAt(meteosat, top).el, 0.005);
  EXPECT_GT(LookAt(meteosat, top).el, LookAt(meteosat, top - 3600).el);
  EXPECT_GT(LookAt(meteosat, top).el, LookAt(meteosat, top + 3600).el);

  const TempFile arctic("85.0 0.0 0\n");
  EXPECT_TRUE(SampleRows(40732, "--days 2 --from " + kFrom, arctic.path()).empty());
}

TEST(PassesCommand, SunCulminatesAtLocalNoon) {
  // 22 December 2026 at Cambridge: the Sun's declination is -23.44 degrees,
  // so it culminates at 90 - 52.21 - 23.44 = 14.36 degrees, at 11:58 UTC
  // (the equation of time is +1.5 min, the longitude 0.12 degrees east).
  const ProgramRun run = SamplePasses("sun --from " + kFrom);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Row> all = ParseCsv(run.out);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].id, -1);  // the Sun comes first
  const std::vector<Row> rows = RowsOf(all, -1);
  ASSERT_EQ(rows.size(), 1u) << run.out;
  EXPECT_EQ(rows[0].name, "Sun");
  EXPECT_NEAR(std::stod(rows[0].max_el), 14.36, 0.02);
  EXPECT_LE(std::llabs(Seconds(rows[0].max_time) - Seconds("2026-12-22T11:58:00Z")), 60);
  // Rising south of east and setting south of west, symmetric about noon.
  EXPECT_NEAR(std::stod(rows[0].aos_az) + std::stod(rows[0].los_az), 360.0, 0.2);
  EXPECT_LT(std::stod(rows[0].aos_az), 135.0);
}

TEST(PassesCommand, WritesTheSameKeysAsJson) {
  const std::string options = "--days 0.5 --from " + kFrom;
  const ProgramRun csv = SamplePasses(options);
  const ProgramRun json = SamplePasses(options + " --format json");
  ASSERT_EQ(json.status, 0) << json.err;
  ASSERT_EQ(json.out.front(), '[');
  ASSERT_EQ(json.out.substr(json.out.size() - 2), "]\n");
  const std::size_t rows = ParseCsv(csv.out).size();
  std::size_t objects = 0;
  for (std::size_t at = json.out.find('{'); at != std::string::npos;
       at = json.out.find('{', at + 1))
    ++objects;
  EXPECT_EQ(objects, rows);
  EXPECT_NE(json.out.find("{\"id\": 25544, \"name\": \"ISS (ZARYA)\", \"aos\": \"2026-12-2"),
            std::string::npos);
  for (const char* key : {"\"aos_az\": ", "\"max_time\": \"", "\"max_el\": ", "\"los\": \"",
                          "\"los_az\": ", "\"visible\": \"", "\"status\": \"ok\"}"}) {
    EXPECT_NE(json.out.find(key), std::string::npos) << key;
  }
  // The geostationary satellite that never sets has null times.
  EXPECT_NE(
      json.out.find(
          "\"id\": 40732, \"name\": \"METEOSAT-11 (MSG-4)\", \"aos\": null, \"aos_az\": null"),
      std::string::npos);
  EXPECT_NE(json.out.find("\"los\": null, \"los_az\": null, \"visible\": \""), std::string::npos);
}

TEST(PassesCommand, UnusableSetsGetOneLineWithTheirStatus) {
  // No mean motion lies outside the model; a B* a thousand times the space
  // station's has brought the orbit down within weeks of its epoch.
  const std::string line1 = "1 25544U 98067A   26355.89808844  .00002078  00000-0  38550-4 0  9992";
  const std::string line2 = "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614";
  const std::string still = "2 25546  51.6424  32.9776 0003646  28.7227  39.5332  0.00000000 95614";
  const std::string dragged =
      "1 25545U 98067A   26355.89808844  .00002078  00000-0  38550-1 0  9992";
  const TempFile keps("STILL\n1 25546" + line1.substr(7) + "\n" + still + "\n" + "DRAGGED\n" +
                      dragged + "\n2 25545" + line2.substr(7) + "\n" + "ISS\n" + line1 + "\n" +
                      line2 + "\n");
  const ProgramRun run = RunProgram("--passes keps " + keps.path() + " station " + kStation +
                                    " better --from 2027-06-22T00:00:00Z");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Split(run.out, '\n');
  ASSERT_GE(lines.size(), 4u) << run.out;
  // The age counts from the epoch to the start of the window.
  EXPECT_EQ(lines[1], "25546,STILL,,,,,,,,182.1,invalid");
  EXPECT_EQ(lines[2], "25545,DRAGGED,,,,,,,,182.1,decayed");
  EXPECT_EQ(lines[3].rfind("25544,ISS,2027-06-22T", 0), 0u) << lines[3];
}

TEST(PassesCommand, RejectsAMissingOrBadStation) {
  const TempFile words("north east\n");
  const TempFile one_number("52.0\n");
  const TempFile too_far_north("95.0 0.0 0\n");
  const std::string keps = "--passes keps " + kSample + " --from " + kFrom;
  const std::string cases[] = {
      keps,
      keps + " station /nonexistent/station.txt",
      keps + " station " + words.path(),
      keps + " station " + one_number.path(),
      keps + " station " + too_far_north.path(),
      "--passes keps /nonexistent/keps.tle station " + kStation,
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    const ProgramRun run = RunProgram(arguments + " </dev/null");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("tletrack: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// The pass list of the whole catalogue's day, Sun and Moon included, is the
// one the search gave before it ran on prepared orbits, to the byte, but for
// the summits' elevations, now taken between the seconds.
TEST(PassesCommand, CatalogueDayIsTheListTheSearchAlwaysGave) {
  const ProgramRun run = RunProgram("--passes keps " TLETRACK_CATALOG " station " + kStation +
                                    " better sun moon --from 2018-01-21T00:00:00Z");
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream fixture(TLETRACK_TEST_DATA "/catalog-2018-passes-2018-01-21.csv");
  ASSERT_TRUE(fixture.good());
  const std::string expected((std::istreambuf_iterator<char>(fixture)),
                             std::istreambuf_iterator<char>());
  ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 5000);
  EXPECT_TRUE(run.out == expected) << "the pass list differs from the fixture";
}

}  // namespace
}  // namespace tletrack
