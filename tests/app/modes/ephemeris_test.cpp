#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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
using testing_support::TempFile;

const std::string kReference = std::string(TLETRACK_TEST_DATA) + "/reference.tle";
const char* const kHeader = "id,name,tracker,time,tsince,x,y,z,xdot,ydot,zdot,status";

struct Expected {
  const char* id;
  const char* tracker;
  const char* tsince;
  const char* time;
  double x, y, z, xdot, ydot, zdot;
  double velocity_tolerance = 0.0000005;
};

void ExpectRow(const std::string& line, const Expected& e) {
  const std::vector<std::string> f = CsvFields(line);
  ASSERT_EQ(f.size(), 12u) << line;
  EXPECT_EQ(f[0], e.id);
  EXPECT_EQ(f[2], e.tracker);
  EXPECT_EQ(f[3], e.time);
  EXPECT_EQ(f[4], e.tsince);
  // The published values carry 4 decimals for km and 6 for km/s.
  const double position[] = {e.x, e.y, e.z};
  const double velocity[] = {e.xdot, e.ydot, e.zdot};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(std::stod(f[5 + i]), position[i], 0.00005) << line;
    EXPECT_NEAR(std::stod(f[8 + i]), velocity[i], e.velocity_tolerance) << line;
  }
  EXPECT_EQ(f[11], "ok");
}

TEST(EphemerisCommand, PrintsTheReferencePositionsWithBetter) {
  const ProgramResult r =
      RunProgram({"--ephemeris", "better", "keps", kReference, "--tsince", "0,360,1440"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 7u) << r.out;
  EXPECT_EQ(lines[0], kHeader);
  const Expected rows[] = {
      {"88888", "SGP4", "0.000000", "1980-10-01T23:41:24.114Z", 2328.9698, -5995.2205, 1719.9730,
       2.912073, -0.983418, -7.090816},
      {"88888", "SGP4", "360.000000", "1980-10-02T05:41:24.114Z", 2456.1071, -6071.9386, 1222.8977,
       2.679390, -0.448291, -7.228792},
      {"88888", "SGP4", "1440.000000", "1980-10-02T23:41:24.114Z", 2742.5540, -6079.6701, -326.3901,
       1.948498, 1.211073, -7.356193},
      {"11801", "SDP4", "0.000000", "1980-08-17T07:06:40.137Z", 7473.3721, 428.9546, 5828.7479,
       5.107153, 6.444683, -0.186132},
      // The model gives -1.3011355 for xdot here, as the model's published
      // test table does (-1.30113538); the -1.301136 quoted with this case is
      // one unit off in its last digit, so this row allows one unit.
      {"11801", "SDP4", "360.000000", "1980-08-17T13:06:40.137Z", -3305.2242, 32410.8636,
       -24697.1773, -1.301136, -1.151315, -0.283335, 0.000001},
      {"11801", "SDP4", "1440.000000", "1980-08-18T07:06:40.137Z", 9787.8723, 33753.3442,
       -15030.8063, -1.094250, 0.923590, -1.522310},
  };
  for (int i = 0; i < 6; ++i) ExpectRow(lines[1 + i], rows[i]);
  EXPECT_EQ(CsvFields(lines[1])[1], "TEST SAT SGP4");
}

TEST(EphemerisCommand, DefaultFamilyIsSgp) {
  const ProgramResult r = RunProgram({"--ephemeris", "keps", kReference, "--tsince", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  const auto f = CsvFields(lines[1]);
  EXPECT_EQ(f[2], "SGP");
  EXPECT_EQ(f[11], "ok");
  // SGP and SGP4 describe the same orbit: a few km apart at the epoch.
  EXPECT_NEAR(std::stod(f[5]), 2328.97, 20.0);
  EXPECT_NEAR(std::stod(f[6]), -5995.22, 20.0);
  EXPECT_EQ(CsvFields(lines[2])[2], "SGP");
}

TEST(EphemerisCommand, WritesJsonWithNumbersAndNulls) {
  const ProgramResult r = RunProgram({"--ephemeris", "better", "sun", "keps", kReference, "--at",
                                      "2000-01-01T12:00:00Z", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.front(), '[');
  EXPECT_NE(r.out.find("\"id\": -1, \"name\": \"Sun\", \"tracker\": \"SUN\", \"time\": "
                       "\"2000-01-01T12:00:00Z\", "
                       "\"tsince\": null, \"x\": 26483"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"xdot\": null"), std::string::npos);
  EXPECT_NE(r.out.find("\"id\": 88888, \"name\": \"TEST SAT SGP4\", \"tracker\": \"SGP4\""),
            std::string::npos);
  // Twenty years on, the 1980 test sets have long come down.
  EXPECT_NE(r.out.find("\"tracker\": \"SDP4\""), std::string::npos);
  EXPECT_NE(r.out.find("\"x\": null, \"y\": null"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 23), "\"status\": \"decayed\"}\n]\n");
}

TEST(EphemerisCommand, StepsThroughClockTimesInFileThenTimeOrder) {
  const ProgramResult r =
      RunProgram({"--ephemeris", "better", "keps", kReference, "--from", "1980-10-02T00:00:00Z",
                  "--to", "1980-10-02 00:02:00", "--step", "60"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 7u) << r.out;
  EXPECT_EQ(CsvFields(lines[1])[3], "1980-10-02T00:00:00Z");
  EXPECT_EQ(CsvFields(lines[3])[3], "1980-10-02T00:02:00Z");
  EXPECT_EQ(CsvFields(lines[4])[0], "11801");
  // tsince follows the clock: 18 minutes 35.886 seconds after the epoch.
  EXPECT_NEAR(std::stod(CsvFields(lines[1])[4]), 18.5981, 0.0001);
}

TEST(EphemerisCommand, QuotesNamesAndReportsUnusableSets) {
  const TempFile keps(
      "SAT, \"ONE\"\n"
      "1 88888U          80275.98708465  .00073094  13844-3  66816-4 0    8\n"
      "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518  105\n"
      "NO MOTION\n"
      "1 00002U          80275.98708465  .00000000  00000-0  00000-0 0    8\n"
      "2 00002  72.8435 115.9689 0086731  52.6988 110.5714 00.00000000  105\n");
  const ProgramResult r =
      RunProgram({"--ephemeris", "better", "keps", keps.path(), "--tsince", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[1].substr(0, 20), "88888,\"SAT, \"\"ONE\"\"\"");
  const auto f = CsvFields(lines[2]);
  EXPECT_EQ(f[0], "2");
  EXPECT_EQ(f[11], "invalid");
  for (int i = 5; i <= 10; ++i) EXPECT_EQ(f[i], "") << i;
}

TEST(EphemerisCommand, DropsC0AndC1ControlsFromNamesAndMessages) {
  // U+009B and a lone 0x9B are both CSI to some terminals; 0xC9 is a
  // Latin-1 letter, no control.
  const std::string csv =
      "OBJECT_NAME,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
      "ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,NORAD_CAT_ID,BSTAR,MEAN_MOTION_DOT,"
      "MEAN_MOTION_DDOT\n"
      "\"SAT\xC2\x9B"
      "31m\x1b]0;T\x07 CAF\xC9 \x9B"
      "2J\xC2\x85\",2026-12-20T10:00:00,15.5,0.0001,53,1,2,3,0,11,0.0001,0,0\n"
      "BAD,2026-12-20T10:00:00,15.5,0.0001,53,1,2,3,\xC2\x9B"
      "2J\x1b[H\x9B"
      "3,12,0.0001,0,0\n";
  const TempFile keps(csv);
  for (const char* format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const ProgramResult r = RunProgram(
        {"--ephemeris", "better", "keps", keps.path(), "--tsince", "0", "--format", format});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string name = std::string(format) == "csv"
                                 ? "11,SAT31m]0;T CAF\xC9 2J,"
                                 : "\"name\": \"SAT31m]0;T CAF\xEF\xBF\xBD 2J\"";
    EXPECT_NE(r.out.find(name), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "tletrack: skipped element set 2 in '" + keps.path() +
                         "': EPHEMERIS_TYPE is '2J[H3', not 0 (SGP4)\n");
  }
}

TEST(EphemerisCommand, EveryCatalogueSetIsUsableAtItsEpochInEveryFamily) {
  // And the deep-space sets (geostationary, GPS, Molniya) a day later too.
  for (const std::string family : {"", "better", "best"}) {
    std::vector<std::string> args = {"--ephemeris", "keps", TLETRACK_CATALOG, "--tsince", "0,1440"};
    if (!family.empty()) args.push_back(family);
    const ProgramResult r = RunProgram(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1 + 2 * 979u);
    int deep = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto f = CsvFields(lines[i]);
      const bool at_epoch = f[4] == "0.000000";
      const bool deep_space = f[2] == "SDP4" || f[2] == "SDP8";
      deep += deep_space && at_epoch;
      if (at_epoch || deep_space) {
        EXPECT_EQ(f[11], "ok") << family << ": " << lines[i];
      }
    }
    EXPECT_EQ(deep, family.empty() ? 0 : 151) << family;
  }
}

TEST(EphemerisCommand, RefusesBadUsageWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::string k = kReference;
  const Case cases[] = {
      {{"--ephemeris", "keps", k, "--at", "2026-13-01T00:00:00Z"},
       "tletrack: invalid time '2026-13-01T00:00:00Z' (expected YYYY-MM-DDTHH:MM:SSZ)\n"},
      {{"--ephemeris", "keps", k, "--at", "tomorrow"},
       "tletrack: invalid time 'tomorrow' (expected YYYY-MM-DDTHH:MM:SSZ)\n"},
      {{"--ephemeris", "keps", k, "--tsince", "0", "--bogus"},
       "tletrack: unknown option '--bogus' (see tletrack --help)\n"},
      {{"--ephemeris", "keps", k, "--tsince"}, "tletrack: missing value: --tsince needs a value\n"},
      {{"--ephemeris", "keps", k, "--from", "now", "--to", "now", "--step", "0"},
       "tletrack: invalid --step '0' (expected a whole number of seconds above 0)\n"},
      {{"--ephemeris", "keps", k, "--from", "now", "--to", "now", "--step", "-5"},
       "tletrack: invalid --step '-5' (expected a whole number of seconds above 0)\n"},
      {{"--ephemeris", "keps", k},
       "tletrack: missing option: --ephemeris needs --tsince, --at or --from/--to/--step\n"},
      {{"--ephemeris", "keps", k, "--from", "now", "--step", "5"},
       "tletrack: missing option: --from, --to and --step go together\n"},
      {{"--ephemeris", "keps", k, "--tsince", "0", "--at", "now"},
       "tletrack: conflicting options: --tsince cannot go with --at, --from, --to or --step\n"},
      {{"--ephemeris", "keps", "/nonexistent/keps.dat", "--tsince", "0"},
       "tletrack: cannot open element file '/nonexistent/keps.dat': No such file or directory\n"},
      {{"--ephemeris", "--tsince", "0", "keps"},
       "tletrack: missing file name: 'keps' must be followed by a file name\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = RunProgram(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace tletrack
