// The ephemeris in the Earth-fixed, geodetic and look frames, against the
// follow mode's and --once's numbers at the same moments and against a
// sub-satellite point worked out here from the inertial rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace tletrack {
namespace {

using testing_support::CsvFields;
using testing_support::Lines;
using testing_support::ProgramResult;
using testing_support::RunProgram;

const std::string kSample = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
const std::string kStation = std::string(TLETRACK_SAMPLE_DATA) + "/station.txt";
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

std::vector<std::vector<std::string>> Rows(const ProgramResult& r) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Lines(r.out)) rows.push_back(CsvFields(line));
  return rows;
}

// Seconds since 1970 of an ISO time "YYYY-MM-DDTHH:MM:SS(.mmm)Z".
double ClockOf(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lfZ", &y, &mo, &d, &h, &mi, &s);
  // Days from the civil date (proleptic Gregorian).
  y -= mo <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const double days = era * 146097.0 + doe - 719468.0;
  return days * 86400.0 + h * 3600.0 + mi * 60.0 + s;
}

// Greenwich mean sidereal angle (rad) by Newcomb's expression from 1900
// January 0.5 (in turns), the one the trackers' frame is defined
// by (it stands about 1.5 arcseconds from the IAU 1982 expression in 2026);
// UT1 taken as UTC.
double SiderealAngle(double clock) {
  const double days = clock / 86400.0;
  const double midnight = std::floor(days);
  const double t0 = (midnight + 2440587.5 - 2415020.0) / 36525.0;
  const double turns = 0.276919398 + 100.0021359 * t0 + 1.075e-6 * t0 * t0 +
                       (1 + 100.0021359 / 36525.0) * (days - midnight);
  return std::remainder(turns * 2 * kPi, 2 * kPi);
}

struct Geodetic {
  double lat, lon, height;  // degrees, degrees, km
};

// Bowring's closed form (one step from the parametric latitude), good to
// well under a millimetre for heights below a few thousand km.
Geodetic BowringOf(double x, double y, double z, double a, double f) {
  const double b = a * (1 - f);
  const double e2 = 2 * f - f * f;
  const double ep2 = e2 / (1 - e2);
  const double p = std::hypot(x, y);
  const double beta = std::atan2(z * a, p * b);
  const double lat = std::atan2(z + ep2 * b * std::pow(std::sin(beta), 3),
                                p - e2 * a * std::pow(std::cos(beta), 3));
  const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
  const double height = p / std::cos(lat) - n;
  return {lat / kDegree, std::atan2(y, x) / kDegree, height};
}

// Degrees apart on the circle.
double AngleApart(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

TEST(EphemerisFrames, SubSatellitePointAgreesWithOneWorkedOutFromTheInertialRows) {
  // Low, sun-synchronous, Molniya and geostationary sets over half a day.
  const std::vector<std::string> common = {"--ephemeris", "better",
                                           "keps",        kSample,
                                           "--select",    "25544,28654,13070,40732",
                                           "--from",      "2026-12-22T00:00:00Z",
                                           "--to",        "2026-12-22T12:00:00Z",
                                           "--step",      "3607"};
  struct Globe {
    const char* word;  // the option word, or none
    double a, f;
  };
  for (const Globe& globe :
       {Globe{nullptr, 6378.135, 1 / 298.3}, Globe{"geodetic", 6378.137, 1 / 298.257223563}}) {
    std::vector<std::string> teme_args = common, geo_args = common;
    geo_args.insert(geo_args.end(), {"--frame", "geodetic"});
    if (globe.word) geo_args.push_back(globe.word);
    const ProgramResult teme = RunProgram(teme_args);
    const ProgramResult geo = RunProgram(geo_args);
    ASSERT_EQ(teme.status, 0) << teme.err;
    ASSERT_EQ(geo.status, 0) << geo.err;
    const auto inertial = Rows(teme);
    const auto ground = Rows(geo);
    ASSERT_EQ(inertial.size(), ground.size());
    ASSERT_GT(inertial.size(), 40u);
    EXPECT_EQ(ground[0], (std::vector<std::string>{"id", "name", "tracker", "time", "tsince",
                                                   "latitude", "longitude", "height", "status"}));
    for (std::size_t i = 1; i < inertial.size(); ++i) {
      const auto& r = inertial[i];
      const auto& g = ground[i];
      ASSERT_EQ(g[8], "ok") << geo.out;
      EXPECT_EQ(g[3], r[3]);
      const double theta = SiderealAngle(ClockOf(r[3]));
      const double x = std::stod(r[5]), y = std::stod(r[6]), z = std::stod(r[7]);
      const double c = std::cos(theta), s = std::sin(theta);
      const Geodetic want = BowringOf(x * c + y * s, -x * s + y * c, z, globe.a, globe.f);
      const double lon = std::stod(g[6]);
      EXPECT_GT(lon, -180.0);
      EXPECT_LE(lon, 180.0);
      // The rows' 6 decimals of km and the expression's own digits bound the rest.
      EXPECT_NEAR(std::stod(g[5]), want.lat, 2e-6) << r[0] << " " << r[3];
      EXPECT_LT(AngleApart(lon, want.lon), 2e-5) << r[0] << " " << r[3];
      EXPECT_NEAR(std::stod(g[7]), want.height, 0.002) << r[0] << " " << r[3];
    }
  }
}

TEST(EphemerisFrames, EarthFixedVelocityIsTheInertialOneLessTheEarthsTurn) {
  const std::vector<std::string> args = {
      "--ephemeris", "better",      "keps", kSample,
      "--select",    "25544,40732", "--at", "2026-12-22T01:05:00.250Z"};
  std::vector<std::string> ecef_args = args;
  ecef_args.insert(ecef_args.end(), {"--frame", "ecef"});
  const auto inertial = Rows(RunProgram(args));
  const auto fixed = Rows(RunProgram(ecef_args));
  ASSERT_EQ(inertial.size(), 3u);
  ASSERT_EQ(fixed.size(), 3u);
  EXPECT_EQ(fixed[0], inertial[0]);
  const double omega = 7.292115e-5;  // rad/s, the Earth's turn among the stars
  for (int i = 1; i < 3; ++i) {
    const double theta = SiderealAngle(ClockOf(inertial[i][3]));
    const double c = std::cos(theta), s = std::sin(theta);
    double r[3], v[3], rf[3], vf[3];
    for (int k = 0; k < 3; ++k) {
      r[k] = std::stod(inertial[i][5 + k]);
      v[k] = std::stod(inertial[i][8 + k]);
      rf[k] = std::stod(fixed[i][5 + k]);
      vf[k] = std::stod(fixed[i][8 + k]);
    }
    const double want_r[3] = {r[0] * c + r[1] * s, -r[0] * s + r[1] * c, r[2]};
    const double want_v[3] = {v[0] * c + v[1] * s + omega * want_r[1],
                              -v[0] * s + v[1] * c - omega * want_r[0], v[2]};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(rf[k], want_r[k], 0.5) << inertial[i][0];
      EXPECT_NEAR(vf[k], want_v[k], 5e-5) << inertial[i][0];
    }
  }
  // The geostationary set, 3.07 km/s among the stars, all but stands still over the turning Earth.
  EXPECT_LT(std::hypot(std::stod(fixed[2][8]), std::stod(fixed[2][9]), std::stod(fixed[2][10])),
            0.1);
}

// The look frame prints what --follow prints at the same moments.
TEST(EphemerisFrames, LookRowsAreTheFollowLines) {
  struct Case {
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {{}},
      {{"geodetic", "--refraction"}},
      {{"--downlink", "437800000", "--uplink", "145990000"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> eph = {"--ephemeris", "better",
                                    "keps",        kSample,
                                    "--select",    "25544",
                                    "station",     kStation,
                                    "--frame",     "look",
                                    "--from",      "2026-12-22T01:02:30.5Z",
                                    "--to",        "2026-12-22T01:13:00Z",
                                    "--step",      "90"};
    std::vector<std::string> follow = {"--follow", "25544",   "better",
                                       "keps",     kSample,   "station",
                                       kStation,   "--clock", "2026-12-22T01:02:30.5Z",
                                       "--for",    "540",     "--interval",
                                       "90"};
    eph.insert(eph.end(), c.words.begin(), c.words.end());
    follow.insert(follow.end(), c.words.begin(), c.words.end());
    // The follow mode waits for its moments in real time: 90 s apart is
    // too slow for a test, so it runs at the same moments one by one.
    const auto rows = Rows(RunProgram(eph));
    ASSERT_EQ(rows.size(), 8u);
    const bool frequencies = !c.words.empty() && c.words[0] == "--downlink";
    std::vector<std::string> keys = {"id",      "name",      "tracker", "time",      "tsince",
                                     "azimuth", "elevation", "range",   "range_rate"};
    if (frequencies) keys.insert(keys.end(), {"downlink", "uplink"});
    keys.push_back("status");
    EXPECT_EQ(rows[0], keys);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      std::vector<std::string> one = follow;
      one[8] = rows[i][3];  // --clock at the row's time
      one[10] = "0.01";     // --for: the first line only
      one[12] = "1";
      const auto lines = Rows(RunProgram(one));
      ASSERT_GE(lines.size(), 2u);
      const auto& line = lines[1];
      // time,id,name,azimuth,elevation,range,range_rate,downlink,uplink,aos_in,status
      EXPECT_EQ(line[0].substr(0, 19), rows[i][3].substr(0, 19));
      EXPECT_EQ(rows[i][5], line[3]) << rows[i][3];
      EXPECT_EQ(rows[i][6], line[4]) << rows[i][3];
      EXPECT_EQ(rows[i][7], line[5]) << rows[i][3];
      EXPECT_EQ(rows[i][8], line[6]) << rows[i][3];
      if (frequencies) {
        EXPECT_EQ(rows[i][9], line[7]);
        EXPECT_EQ(rows[i][10], line[8]);
      }
      EXPECT_EQ(rows[i].back(), line.back());
    }
  }
}

// --once rounds further; its numbers are the frames' to its own decimals.
TEST(EphemerisFrames, LookAndGeodeticRowsAgreeWithOnce) {
  for (const char* globe : {"sphere", "geodetic"}) {
    std::vector<std::string> common = {"better", "keps", kSample, "station",
                                       kStation, "sun",  "moon"};
    if (std::string(globe) == "geodetic") common.push_back("geodetic");
    std::vector<std::string> once = {"--once", "--clock", "2026-12-22T03:00:00Z", "--format",
                                     "csv"};
    once.insert(once.end(), common.begin(), common.end());
    const auto table = Rows(RunProgram(once));
    std::vector<std::vector<std::vector<std::string>>> frames;
    for (const char* frame : {"look", "geodetic"}) {
      std::vector<std::string> eph = {"--ephemeris", "--at", "2026-12-22T03:00:00Z", "--frame",
                                      frame};
      eph.insert(eph.end(), common.begin(), common.end());
      frames.push_back(Rows(RunProgram(eph)));
    }
    ASSERT_GT(table.size(), 10u);
    ASSERT_EQ(frames[0].size(), table.size());
    ASSERT_EQ(frames[1].size(), table.size());
    for (std::size_t i = 1; i < table.size(); ++i) {
      // id,name,elevation,azimuth,range,range_rate,lat,lon,height,next_aos,status
      const auto& t = table[i];
      const auto& look = frames[0][i];
      const auto& ground = frames[1][i];
      ASSERT_EQ(t[0], look[0]);
      ASSERT_EQ(t[0], ground[0]);
      ASSERT_EQ(t.back(), "ok");
      EXPECT_NEAR(std::stod(t[2]), std::stod(look[6]), 0.0051) << t[1];
      EXPECT_LT(AngleApart(std::stod(t[3]), std::stod(look[5])), 0.0051) << t[1];
      EXPECT_NEAR(std::stod(t[4]), std::stod(look[7]), 0.051 + 1e-9 * std::stod(t[4])) << t[1];
      EXPECT_EQ(t[5].empty(), look[8].empty()) << t[1];
      if (!t[5].empty()) {
        EXPECT_NEAR(std::stod(t[5]), std::stod(look[8]), 0.00005) << t[1];
      }
      EXPECT_NEAR(std::stod(t[6]), std::stod(ground[5]), 0.0051) << t[1];
      EXPECT_LT(AngleApart(std::stod(t[7]), std::stod(ground[6])), 0.0051) << t[1];
      // --once writes the height on the trackers' globe whatever the station stands on.
      if (std::string(globe) == "sphere") {
        EXPECT_NEAR(std::stod(t[8]), std::stod(ground[7]), 0.051 + 1e-9 * std::stod(t[8])) << t[1];
      }
    }
  }
}

TEST(EphemerisFrames, SunAtTheDecemberSolsticeStandsOverTheTropicOfCapricorn) {
  // The solstice of 2026 falls at 20:50 UTC on 21 December; the obliquity is 23.436 degrees.
  const auto rows =
      Rows(RunProgram({"--ephemeris", "sun", "keps", kSample, "--select", "25544", "--at",
                       "2026-12-21T20:50:00Z", "--frame", "geodetic", "geodetic"}));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], "-1");
  EXPECT_NEAR(std::stod(rows[1][5]), -23.436, 0.003);
}

TEST(EphemerisFrames, SeveralStationsGiveAStationColumnInTheirOrder) {
  // In a folder of this process's own: another run of the tests may write at the same time.
  const std::string folder =
      ::testing::TempDir() + "tletrack_frames_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string there = folder + "frames_quito.txt";
  {
    std::FILE* f = std::fopen(there.c_str(), "w");
    std::fputs("-0.18 -78.47 2850\n", f);
    std::fclose(f);
  }
  for (const char* format : {"csv", "json"}) {
    const ProgramResult r = RunProgram({"--ephemeris", "keps", kSample, "--select", "25544",
                                        "station", kStation, "station", there, "--frame", "look",
                                        "--at", "2026-12-22T01:05:00Z", "--format", format});
    ASSERT_EQ(r.status, 0) << r.err;
    if (std::string(format) == "csv") {
      const auto rows = Rows(r);
      ASSERT_EQ(rows.size(), 3u);
      EXPECT_EQ(rows[0][5], "station");
      EXPECT_EQ(rows[1][5], "station");
      EXPECT_EQ(rows[2][5], "frames_quito");
      EXPECT_NE(rows[1][6], rows[2][6]);
    } else {
      EXPECT_NE(r.out.find("\"tsince\": 93.091347, \"station\": \"station\", \"azimuth\""),
                std::string::npos)
          << r.out;
      EXPECT_NE(r.out.find("\"station\": \"frames_quito\""), std::string::npos);
    }
  }
  std::remove(there.c_str());
}

TEST(EphemerisFrames, RefusesWhatTheFramesCannotDo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--ephemeris", "keps", kSample, "--at", "now", "--frame", "look"},
       "tletrack: missing station file: --frame look needs 'station FILE'\n"},
      {{"--ephemeris", "keps", kSample, "--at", "now", "--frame", "enu"},
       "tletrack: invalid --frame 'enu' (expected teme, ecef, geodetic or look)\n"},
      {{"--passes", "keps", kSample, "station", kStation, "--frame", "ecef"},
       "tletrack: --frame is not an option of --passes (it serves --ephemeris)\n"},
      {{"--ephemeris", "keps", kSample, "--at", "now", "--downlink", "1e8"},
       "tletrack: --downlink needs --frame look in --ephemeris\n"},
      {{"--ephemeris", "keps", kSample, "--at", "now", "--frame", "geodetic", "--uplink", "1e8"},
       "tletrack: --uplink needs --frame look in --ephemeris\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = RunProgram(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace tletrack
