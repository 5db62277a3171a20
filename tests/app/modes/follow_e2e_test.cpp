// --follow run through the real program, beside the real hamlib daemons
// (dummy devices) and fake daemons that misbehave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/hamlib_daemons.h"
#include "support/loopback_http_server.h"
#include "support/run_program.h"
#include "support/temp_file.h"

namespace tletrack {
namespace {

using testing_support::Ask;
using testing_support::CsvFields;
using testing_support::FakeDaemon;
using testing_support::FreeLoopbackPort;
using testing_support::FullListenQueue;
using testing_support::HamlibDaemon;
using testing_support::Lines;
using testing_support::LoggingProxy;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::StartedProgram;
using testing_support::TempFile;

const std::string kData = TLETRACK_SAMPLE_DATA;
const std::string kKeps = kData + "/sample.tle";
const std::string kStation = kData + "/station.txt";
constexpr double kSpeedOfLight = 299792.458;
// Long enough for any run here; only a hang reaches it.
constexpr std::chrono::seconds kHang{30};

// Columns of a follow line as Rows gives them: the rotator's, which follow
// the elevation when there is a rotator, are moved to the end.
enum Column {
  kTime,
  kId,
  kName,
  kAzimuth,
  kElevation,
  kRange,
  kRangeRate,
  kDown,
  kUp,
  kAosIn,
  kStatus,
  kRotatorAzimuth,
  kRotatorElevation
};
const char* const kHeader =
    "time,id,name,azimuth,elevation,range,range_rate,downlink,uplink,aos_in,status";
const char* const kRotatorHeader =
    "time,id,name,azimuth,elevation,rotator_azimuth,rotator_elevation,range,range_rate,downlink,"
    "uplink,aos_in,status";

// ISS near the top of a pass over the sample station; NOAA 19 two seconds
// before a low pass that rises at azimuth 358 and sets at 324.
const std::string kIssTop = "2026-12-22T01:07:40Z";
const std::string kNoaaRise = "2026-12-22T10:33:42Z";

std::vector<std::string> Follow(const std::string& id, const std::string& clock,
                                const std::string& seconds, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--follow", id,           "keps",    kKeps, "station",
                                   kStation,   "better",     "--clock", clock, "--for",
                                   seconds,    "--interval", "0.2"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::vector<std::vector<std::string>> Rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  const std::vector<std::string> lines = Lines(out);
  const bool rotator = !lines.empty() && lines[0] == kRotatorHeader;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = CsvFields(lines[i]);
    if (rotator && fields.size() == 13) {
      std::rotate(fields.begin() + 5, fields.begin() + 7, fields.end());
    }
    rows.push_back(fields);
  }
  return rows;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct Position {
  double azimuth, elevation;
};

std::optional<Position> RotatorPosition(int port) {
  const std::vector<std::string> reply = Ask(port, "p", 2);
  if (reply.size() != 2) return std::nullopt;
  return Position{std::stod(reply[0]), std::stod(reply[1])};
}

// The rotator's azimuth for a printed one: the same direction, any turn.
double SameDirection(double rotator, double printed) {
  const double difference = std::fmod(rotator - printed, 360.0);
  return std::fabs(std::remainder(difference, 360.0));
}

// The angle between two directions on the sky, in degrees, through the dot
// product of their unit vectors.
double Apart(double azimuth_a, double elevation_a, double azimuth_b, double elevation_b) {
  const double r = M_PI / 180.0;
  const double dot = std::cos(elevation_a * r) * std::cos(elevation_b * r) *
                         std::cos((azimuth_a - azimuth_b) * r) +
                     std::sin(elevation_a * r) * std::sin(elevation_b * r);
  return std::acos(std::clamp(dot, -1.0, 1.0)) / r;
}

// The angles of "P AZ EL".
std::optional<Position> PointedAt(const std::string& command) {
  Position position{};
  if (std::sscanf(command.c_str(), "P %lf %lf", &position.azimuth, &position.elevation) != 2) {
    return std::nullopt;
  }
  return position;
}

// A fake rotctld that answers like a well-behaved one (range -180 to 540).
std::string GoodRotator(const std::string& line) {
  if (line == "\\dump_caps") {
    return "Caps dump for model:\t1\nMin Azimuth:\t\t-180.00\nMax Azimuth:\t\t540.00\n"
           "Min Elevation:\t\t0.00\nMax Elevation:\t\t90.00\nRPRT 0\n";
  }
  if (line == "p") return "0.00\n0.00\n";
  return "RPRT 0\n";
}

// The inodes of the sockets that process `pid` holds.
std::set<std::string> SocketsOf(const std::string& pid) {
  std::set<std::string> sockets;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + pid + "/fd", error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind("socket:[", 0) == 0) sockets.insert(target.substr(8, target.size() - 9));
  }
  return sockets;
}

// Whether process `pid` has a connection of its own (not one this process
// holds too, as a child does before its exec) to 127.0.0.1:`port` that is
// still waiting for the other side to answer (SYN_SENT).
bool ConnectingTo(pid_t pid, int port) {
  std::set<std::string> sockets = SocketsOf(std::to_string(pid));
  for (const std::string& inherited : SocketsOf("self")) sockets.erase(inherited);
  char remote[32];
  std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, peer, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> peer >> state >> queues >> timer >> retransmits >> uid >> timeout >>
        inode;
    if (peer == remote && state == "02" && sockets.count(inode)) return true;
  }
  return false;
}

// In a forked child whose descriptors the test has set: becomes the program
// following the ISS from the sample files, a line every `interval` seconds.
[[noreturn]] void ExecFollowingTheIss(const char* interval) {
  std::string program = TLETRACK_EXE;
  std::vector<std::string> args = {program,   "--follow", "25544",      "keps",  kKeps,
                                   "station", kStation,   "--interval", interval};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                  const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

TEST(FollowTest, PrintsALineAtTheClockPlusEachMultipleOfTheInterval) {
  const ProgramResult run = RunProgram(Follow("25544", kIssTop, "1"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 7u) << run.out;
  EXPECT_EQ(lines[0], kHeader);
  const char* const kTimes[] = {"01:07:40.000", "01:07:40.200", "01:07:40.400",
                                "01:07:40.600", "01:07:40.800", "01:07:41.000"};
  const std::regex two("-?[0-9]+\\.[0-9]{2}"), three("[0-9]+\\.[0-9]{3}"),
      four("-?[0-9]+\\.[0-9]{4}");
  const auto rows = Rows(run.out);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto& f = rows[k];
    ASSERT_EQ(f.size(), 11u) << lines[k + 1];
    EXPECT_EQ(f[kTime], std::string("2026-12-22T") + kTimes[k] + "Z");
    EXPECT_EQ(f[kId], "25544");
    EXPECT_EQ(f[kName], "ISS (ZARYA)");
    EXPECT_TRUE(std::regex_match(f[kAzimuth], two)) << lines[k + 1];
    EXPECT_TRUE(std::regex_match(f[kElevation], two)) << lines[k + 1];
    EXPECT_TRUE(std::regex_match(f[kRange], three)) << lines[k + 1];
    EXPECT_TRUE(std::regex_match(f[kRangeRate], four)) << lines[k + 1];
    EXPECT_EQ(f[kDown], "");
    EXPECT_EQ(f[kUp], "");
    EXPECT_EQ(f[kAosIn], "");  // in the pass
    EXPECT_EQ(f[kStatus], "ok");
  }
}

TEST(FollowTest, AClockWithAFractionStartsAtThatFraction) {
  const ProgramResult run = RunProgram(Follow("25544", "2026-12-22T01:07:40.35Z", "0.2"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][kTime], "2026-12-22T01:07:40.350Z");
  EXPECT_EQ(rows[1][kTime], "2026-12-22T01:07:40.550Z");
}

TEST(FollowTest, WholeSecondsAgreeWithTheOneShotTable) {
  // On the sphere, and on the ellipsoid with the station's height.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, std::vector<std::string>{"geodetic"}}) {
    const ProgramResult run = RunProgram(Follow("25544", kIssTop, "1", words));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = Rows(run.out);
    ASSERT_EQ(rows.size(), 6u);
    for (const auto& [row, clock] :
         {std::pair{0, "2026-12-22T01:07:40Z"}, std::pair{5, "2026-12-22T01:07:41Z"}}) {
      std::vector<std::string> args = {"--once", "better",  "keps", kKeps,      "station",
                                       kStation, "--clock", clock,  "--format", "csv"};
      args.insert(args.end(), words.begin(), words.end());
      const ProgramResult once = RunProgram(args);
      ASSERT_EQ(once.status, 0) << once.err;
      bool found = false;
      for (const std::string& line : Lines(once.out)) {
        const auto f = CsvFields(line);
        if (f[0] != "25544") continue;
        found = true;
        EXPECT_EQ(rows[row][kElevation], f[2]) << words.size();
        EXPECT_EQ(rows[row][kAzimuth], f[3]) << words.size();
        EXPECT_NEAR(std::stod(rows[row][kRange]), std::stod(f[4]), 0.051) << words.size();
        EXPECT_EQ(rows[row][kRangeRate], f[5]) << words.size();
      }
      EXPECT_TRUE(found);
    }
  }
}

TEST(FollowTest, DopplerShiftsTheGivenFrequenciesByTheRangeRate) {
  const ProgramResult run = RunProgram(
      Follow("25544", kIssTop, "1", {"--downlink", "437800000", "--uplink", "145990000"}));
  ASSERT_EQ(run.status, 0) << run.err;
  for (const auto& f : Rows(run.out)) {
    const double rate = std::stod(f[kRangeRate]);
    // The printed rate has 4 decimals: a hertz either way.
    EXPECT_NEAR(std::stod(f[kDown]), 437800000.0 * (1 - rate / kSpeedOfLight), 1.0);
    EXPECT_NEAR(std::stod(f[kUp]), 145990000.0 * (1 + rate / kSpeedOfLight), 1.0);
  }
}

TEST(FollowTest, TheOneShotTableGainsTheSameShiftedFrequencies) {
  const ProgramResult follow = RunProgram(
      Follow("25544", kIssTop, "0.2", {"--downlink", "437800000", "--uplink", "145990000"}));
  const ProgramResult once =
      RunProgram({"--once", "better", "keps", kKeps, "station", kStation, "--clock", kIssTop,
                  "--format", "csv", "--downlink", "437800000", "--uplink", "145990000"});
  ASSERT_EQ(follow.status, 0) << follow.err;
  ASSERT_EQ(once.status, 0) << once.err;
  const std::vector<std::string> lines = Lines(once.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "id,name,elevation,azimuth,range,range_rate,lat,lon,height,next_aos,downlink,uplink,"
            "age_days,status");
  const auto first = Rows(follow.out).front();
  bool found = false;
  for (const std::string& line : lines) {
    const auto f = CsvFields(line);
    if (f[0] != "25544") continue;
    found = true;
    EXPECT_EQ(f[5], first[kRangeRate]);
    EXPECT_EQ(f[10], first[kDown]);
    EXPECT_EQ(f[11], first[kUp]);
  }
  EXPECT_TRUE(found);
}

TEST(FollowTest, JsonWritesOneObjectPerLine) {
  const ProgramResult run =
      RunProgram(Follow("25544", kIssTop, "0.4", {"--format", "json", "--uplink", "145990000"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  const std::regex object(
      "\\{\"time\": \"2026-12-22T01:07:40\\.[0-9]{3}Z\", \"id\": 25544, \"name\": \"ISS "
      "\\(ZARYA\\)\", "
      "\"azimuth\": [0-9.]+, \"elevation\": [0-9.]+, \"range\": [0-9.]+, \"range_rate\": "
      "-?[0-9.]+, \"downlink\": null, \"uplink\": [0-9]+, \"aos_in\": null, \"status\": "
      "\"ok\"\\}");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, object)) << line;
}

TEST(FollowTest, ANamePatternThatMatchesOneSetChoosesIt) {
  for (const char* pattern : {"ISS*", "iss (zarya)", "I?S*", "25544-25544"}) {
    const ProgramResult run = RunProgram(Follow(pattern, kIssTop, "0.2"));
    ASSERT_EQ(run.status, 0) << pattern << ": " << run.err;
    const auto rows = Rows(run.out);
    ASSERT_EQ(rows.size(), 2u) << pattern;
    EXPECT_EQ(rows[0][kId], "25544") << pattern;
    EXPECT_EQ(rows[0][kName], "ISS (ZARYA)") << pattern;
  }
}

TEST(FollowTest, ANamePatternThatMatchesSeveralSetsListsThem) {
  const ProgramResult run = RunProgram(Follow("NOAA*", kIssTop, "0.2"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(
      run.err,
      "tletrack: --follow 'NOAA*' matches 2 objects, not one: 33591 NOAA 19, 28654 NOAA 18\n");
  const ProgramResult none = RunProgram(Follow("ZARYA*", kIssTop, "0.2"));
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err,
            "tletrack: no object in element file '" + kKeps + "' matches --follow 'ZARYA*'\n");
}

TEST(FollowTest, TheSunIsFollowedWithoutAnElementFile) {
  const ProgramResult run = RunProgram({"--follow", "sun", "station", kStation, "--clock",
                                        "2026-12-22T12:00:00Z", "--for", "1", "--downlink", "1e9"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][kId], "-1");
  EXPECT_EQ(rows[0][kName], "SUN");
  EXPECT_EQ(rows[0][kStatus], "ok");
  // About 14 degrees high at noon in December at 52 degrees north.
  EXPECT_NEAR(std::stod(rows[0][kElevation]), 14.4, 0.5);
  // No velocity, so no range rate and no Doppler.
  EXPECT_EQ(rows[0][kRangeRate], "");
  EXPECT_EQ(rows[0][kDown], "");
  const ProgramResult moon =
      RunProgram({"--follow", "moon", "station", kStation, "--clock", "2026-12-22T12:00:00Z",
                  "--for", "0.5", "--interval", "0.5"});
  ASSERT_EQ(moon.status, 0) << moon.err;
  EXPECT_EQ(Rows(moon.out).front()[kName], "MOON");
}

TEST(FollowTest, UnusableObjectsHaveEmptyNumbersAndNothingIsSent) {
  const TempFile broken(
      "BROKEN\n1 25544U 98067A   26355.98049212  .00002078  00000-0  38550-4 0  9998\n"
      "2 25544  51.6424  32.9776 0003646  28.7227  39.5332  0.00000000 95614\n");
  FakeDaemon rotator(GoodRotator);
  FakeDaemon radio([](const std::string&) { return std::string("RPRT 0\n"); });
  const ProgramResult run =
      RunProgram({"--follow", "25544", "keps", broken.path(), "station", kStation, "--clock",
                  kIssTop, "--for", "0.6", "--interval", "0.2", "--downlink", "437800000",
                  "--rotctld", rotator.address(), "--rigctld", radio.address()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& f : rows) {
    EXPECT_EQ(f[kStatus], "invalid");
    for (int k = kAzimuth; k <= kUp; ++k) EXPECT_EQ(f[k], "");
  }
  EXPECT_TRUE(Starting(rotator.received(), "P").empty());
  EXPECT_TRUE(radio.received().empty());
}

TEST(FollowTest, PointsTheRotatorAndTunesTheRadioToTheLastPrintedLine) {
  HamlibDaemon rotctld("rotctld", FreeLoopbackPort());
  HamlibDaemon rigctld("rigctld", FreeLoopbackPort());
  const ProgramResult run =
      RunProgram(Follow("25544", kIssTop, "2",
                        {"--downlink", "437800000", "--uplink", "145990000", "--rotctld",
                         rotctld.address(), "--rigctld", rigctld.address()}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 11u);
  const auto& last = rows.back();
  EXPECT_EQ(Ask(rigctld.port(), "f", 1), std::vector<std::string>{last[kDown]});
  EXPECT_EQ(Ask(rigctld.port(), "i", 1), std::vector<std::string>{last[kUp]});
  EXPECT_EQ(Ask(rigctld.port(), "s", 2), (std::vector<std::string>{"1", "VFOB"}));

  // The dummy rotator turns a few degrees a second: it must be on its way
  // to the last printed angles, on both axes.
  const double azimuth = std::stod(last[kAzimuth]), elevation = std::stod(last[kElevation]);
  const std::optional<Position> before = RotatorPosition(rotctld.port());
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const std::optional<Position> after = RotatorPosition(rotctld.port());
  ASSERT_TRUE(before && after);
  EXPECT_LT(std::fabs(after->elevation - elevation), std::fabs(before->elevation - elevation));
  EXPECT_LT(SameDirection(after->azimuth, azimuth) - 0.01, SameDirection(before->azimuth, azimuth));
  EXPECT_TRUE(std::fabs(after->azimuth - before->azimuth) > 0.5 ||
              SameDirection(after->azimuth, azimuth) < 0.02);
}

TEST(FollowTest, ParksAtTheRiseAndTakesTheShortWayPastNorth) {
  HamlibDaemon rotctld("rotctld", FreeLoopbackPort());
  const ProgramResult run =
      RunProgram(Follow("33591", kNoaaRise, "3", {"--rotctld", rotctld.address()}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 16u);
  const auto& last = rows.back();
  ASSERT_GE(std::stod(last[kElevation]), 0.0) << "the pass must have begun";
  // Arrived within a few seconds: the rise is 2 degrees from the dummy's 0.
  std::optional<Position> position;
  for (int i = 0; i < 50; ++i) {
    position = RotatorPosition(rotctld.port());
    ASSERT_TRUE(position);
    if (SameDirection(position->azimuth, std::stod(last[kAzimuth])) < 0.02 &&
        std::fabs(position->elevation - std::stod(last[kElevation])) < 0.02)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_LT(SameDirection(position->azimuth, std::stod(last[kAzimuth])), 0.02);
  EXPECT_NEAR(position->elevation, std::stod(last[kElevation]), 0.02);
  // 358 degrees is reached as -2 from where the antenna stood.
  EXPECT_LT(position->azimuth, 0.0);
}

TEST(FollowTest, BeforeAPassTheRotatorIsParkedOnceWhereItWillRise) {
  FakeDaemon rotator(GoodRotator);
  const ProgramResult run =
      RunProgram(Follow("33591", "2026-12-22T10:33:30Z", "1", {"--rotctld", rotator.address()}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> points = Starting(rotator.received(), "P ");
  ASSERT_EQ(points.size(), 1u);
  // The pass list's rise for the same pass.
  const ProgramResult passes = RunProgram({"--passes", "better", "keps", kKeps, "station", kStation,
                                           "--from", "2026-12-22T10:33:30Z", "--days", "0.01"});
  ASSERT_EQ(passes.status, 0) << passes.err;
  std::optional<double> rise_azimuth;
  for (const std::string& line : Lines(passes.out)) {
    const auto f = CsvFields(line);
    if (f[0] == "33591") rise_azimuth = std::stod(f[3]);
  }
  ASSERT_TRUE(rise_azimuth);
  double azimuth = 0, elevation = 0;
  ASSERT_EQ(std::sscanf(points[0].c_str(), "P %lf %lf", &azimuth, &elevation), 2) << points[0];
  // The list gives the first whole second up, the park the crossing itself:
  // a fraction of a second apart, a tenth of a degree or so at this pass.
  EXPECT_LT(SameDirection(azimuth, *rise_azimuth), 0.2) << points[0];
  EXPECT_EQ(elevation, 0.0);
}

TEST(FollowTest, WithAnElevationLimitTheParkIsWhereThePassReachesIt) {
  FakeDaemon rotator(GoodRotator);
  const ProgramResult run = RunProgram(Follow("25544", "2026-12-22T01:00:00Z", "0.4",
                                              {"--min-el", "10", "--rotctld", rotator.address()}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> points = Starting(rotator.received(), "P ");
  ASSERT_EQ(points.size(), 1u);
  double azimuth = 0, elevation = 0;
  ASSERT_EQ(std::sscanf(points[0].c_str(), "P %lf %lf", &azimuth, &elevation), 2) << points[0];
  EXPECT_EQ(elevation, 10.0);
  // Between the directions of two moments around the climb through 10
  // degrees; the azimuth falls steadily there.
  std::vector<Position> around;
  for (const char* clock : {"2026-12-22T01:03:30Z", "2026-12-22T01:05:00Z"}) {
    const ProgramResult once = RunProgram({"--once", "better", "keps", kKeps, "station", kStation,
                                           "--clock", clock, "--format", "csv"});
    ASSERT_EQ(once.status, 0) << once.err;
    for (const std::string& line : Lines(once.out)) {
      const auto f = CsvFields(line);
      if (f[0] == "25544") around.push_back({std::stod(f[3]), std::stod(f[2])});
    }
  }
  ASSERT_EQ(around.size(), 2u);
  ASSERT_LT(around[0].elevation, 10.0);
  ASSERT_GT(around[1].elevation, 10.0);
  EXPECT_LT(azimuth, around[0].azimuth);
  EXPECT_GT(azimuth, around[1].azimuth);
}

TEST(FollowTest, AfterThePassTheRotatorGetsOnlyTheParkForTheNext) {
  FakeDaemon rotator(GoodRotator);
  // NOAA 19 sets at 10:38:08.
  const ProgramResult run =
      RunProgram(Follow("33591", "2026-12-22T10:38:06Z", "3", {"--rotctld", rotator.address()}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  std::size_t up = 0;
  while (up < rows.size() && std::stod(rows[up][kElevation]) >= 0) ++up;
  ASSERT_GT(up, 0u);
  ASSERT_LT(up, rows.size());
  const std::vector<std::string> points = Starting(rotator.received(), "P ");
  ASSERT_GE(points.size(), 2u);
  // Every command but the last points at a printed line of the pass...
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    double azimuth = 0, elevation = 0;
    ASSERT_EQ(std::sscanf(points[i].c_str(), "P %lf %lf", &azimuth, &elevation), 2);
    bool printed = false;
    for (std::size_t k = 0; k < up; ++k) {
      printed = printed || (SameDirection(azimuth, std::stod(rows[k][kAzimuth])) < 0.005 &&
                            std::fabs(elevation - std::stod(rows[k][kElevation])) < 0.005);
    }
    EXPECT_TRUE(printed) << points[i];
  }
  // ...and the last parks at the horizon for the next pass, hours ahead.
  double azimuth = 0, elevation = 0;
  ASSERT_EQ(std::sscanf(points.back().c_str(), "P %lf %lf", &azimuth, &elevation), 2);
  EXPECT_EQ(elevation, 0.0);
  EXPECT_GT(SameDirection(azimuth, std::stod(rows[up - 1][kAzimuth])), 10.0);
}

TEST(FollowTest, TheRotatorColumnsShowTheAntennaTurningWithTheSatellite) {
  HamlibDaemon rotctld("rotctld", FreeLoopbackPort());
  // The top of NOAA 19's low pass, 19 degrees west of where the dummy stands.
  const ProgramResult run = RunProgram({"--follow", "33591", "keps", kKeps, "station", kStation,
                                        "better", "--clock", "2026-12-22T10:35:55Z", "--for", "8",
                                        "--interval", "0.5", "--rotctld", rotctld.address()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], kRotatorHeader);
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 17u);
  std::vector<double> apart;
  for (const auto& f : rows) {
    ASSERT_FALSE(f[kRotatorAzimuth].empty()) << lines[1];
    apart.push_back(Apart(std::stod(f[kRotatorAzimuth]), std::stod(f[kRotatorElevation]),
                          std::stod(f[kAzimuth]), std::stod(f[kElevation])));
  }
  // Far at first, then nearer line by line until it has arrived.
  EXPECT_GT(apart.front(), 15.0);
  for (std::size_t i = 1; i < apart.size(); ++i) {
    EXPECT_LE(apart[i], std::max(apart[i - 1], 1.0) + 0.05) << "line " << i;
  }
  // Within the step (1 degree) and what the dummy has yet to turn of it.
  EXPECT_LT(apart.back(), 2.0);
  // The rotator's own numbers: the short way round from 0 is below 0.
  EXPECT_LT(std::stod(rows.back()[kRotatorAzimuth]), 0.0);
  const std::optional<Position> position = RotatorPosition(rotctld.port());
  ASSERT_TRUE(position);
  EXPECT_LT(Apart(position->azimuth, position->elevation, std::stod(rows.back()[kAzimuth]),
                  std::stod(rows.back()[kElevation])),
            2.0);
}

TEST(FollowTest, WithALargerStepTheAntennaStillEndsWithinTheStep) {
  // As above, alone on its dummy, with 5-degree steps: fewer commands, and
  // the antenna within the step (and what the dummy has yet to turn).
  HamlibDaemon rotctld("rotctld", FreeLoopbackPort());
  LoggingProxy proxy(rotctld.port());
  const ProgramResult run =
      RunProgram({"--follow", "33591", "keps", kKeps, "station", kStation, "better", "--clock",
                  "2026-12-22T10:35:55Z", "--for", "8", "--interval", "0.5", "--rotctld",
                  proxy.address(), "--rotator-step", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 17u);
  EXPECT_LT(Starting(proxy.received(), "P ").size(), rows.size());
  const std::optional<Position> position = RotatorPosition(rotctld.port());
  ASSERT_TRUE(position);
  EXPECT_LT(Apart(position->azimuth, position->elevation, std::stod(rows.back()[kAzimuth]),
                  std::stod(rows.back()[kElevation])),
            5.0 + 1.0);
}

TEST(FollowTest, TheRotatorHearsOfTheSatelliteOnlyWhenItHasMovedAStep) {
  HamlibDaemon rotctld("rotctld", FreeLoopbackPort());
  // The ISS at its highest, where it crosses the sky fastest; all at once.
  struct Run {
    const char* step;
    std::unique_ptr<LoggingProxy> proxy;
    std::unique_ptr<StartedProgram> follow;
  };
  std::vector<Run> runs;
  for (const char* step : {"0", "1", "5"}) {
    Run run{step, std::make_unique<LoggingProxy>(rotctld.port()), nullptr};
    std::vector<std::string> args = {"--rotctld", run.proxy->address()};
    if (std::string(step) != "1") args.insert(args.end(), {"--rotator-step", step});
    run.follow = std::make_unique<StartedProgram>(Follow("25544", kIssTop, "4", args));
    runs.push_back(std::move(run));
  }
  std::vector<std::size_t> counts;
  for (Run& each : runs) {
    const ProgramResult run = each.follow->Wait(kHang);
    ASSERT_EQ(run.status, 0) << each.step << ": " << run.err;
    const auto rows = Rows(run.out);
    ASSERT_EQ(rows.size(), 21u) << each.step;
    const std::vector<std::string> points = Starting(each.proxy->received(), "P ");
    ASSERT_GE(points.size(), 2u) << each.step;
    counts.push_back(points.size());
    const double step = std::stod(each.step);
    // Between the first of the pass and the last of the run, which always
    // go out, each command is a step on from the one before.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      const std::optional<Position> before = PointedAt(points[i - 1]), now = PointedAt(points[i]);
      ASSERT_TRUE(before && now) << points[i];
      EXPECT_GE(Apart(before->azimuth, before->elevation, now->azimuth, now->elevation),
                step - 0.01)
          << each.step << ": " << points[i];
    }
    const std::optional<Position> last = PointedAt(points.back());
    ASSERT_TRUE(last);
    EXPECT_LT(Apart(last->azimuth, last->elevation, std::stod(rows.back()[kAzimuth]),
                    std::stod(rows.back()[kElevation])),
              0.01)
        << each.step;
    // Each line asked where the rotator stands.
    EXPECT_GE(Starting(each.proxy->received(), "p").size(), rows.size()) << each.step;
  }
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[0], 21u);  // every interval
  EXPECT_LT(counts[1], counts[0]);
  EXPECT_LT(counts[2], counts[1]);
}

TEST(FollowTest, ARotatorThatCannotSayWhereItStandsLeavesItsColumnsEmpty) {
  // Its first answer is read before the run; then it refuses every question.
  std::atomic<int> asked{0};
  FakeDaemon rotator([&](const std::string& line) {
    if (line == "p" && ++asked > 1) return std::string("RPRT -11\n");
    return GoodRotator(line);
  });
  const ProgramResult run =
      RunProgram(Follow("25544", kIssTop, "1", {"--rotctld", rotator.address()}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 6u);
  for (const auto& f : rows) {
    EXPECT_EQ(f[kRotatorAzimuth], "");
    EXPECT_EQ(f[kRotatorElevation], "");
    EXPECT_EQ(f[kStatus], "ok");
  }
  // Said once, and the pointing goes on.
  EXPECT_EQ(Count(run.err, "refused 'p': RPRT -11"), 1u) << run.err;
  EXPECT_GE(Starting(rotator.received(), "P ").size(), 2u);
}

TEST(FollowTest, ParkSaysWhereTheRotatorWaitsBetweenPasses) {
  struct Case {
    const char* park;
    const char* clock;             // before the pass, or two seconds before NOAA 19 sets
    std::optional<Position> last;  // of the commands; none when nothing after the pass
  };
  const Case cases[] = {
      {"no", "2026-12-22T10:33:30Z", std::nullopt},
      {"no", "2026-12-22T10:38:06Z", std::nullopt},
      {"180,45", "2026-12-22T10:33:30Z", Position{180, 45}},
      {"180,45", "2026-12-22T10:38:06Z", Position{180, 45}},
  };
  for (const Case& c : cases) {
    FakeDaemon rotator(GoodRotator);
    const ProgramResult run = RunProgram(
        Follow("33591", c.clock, "3", {"--rotctld", rotator.address(), "--park", c.park}));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = Rows(run.out);
    const std::vector<std::string> points = Starting(rotator.received(), "P ");
    std::size_t up = 0;
    for (const auto& f : rows) up += std::stod(f[kElevation]) >= 0;
    if (up == 0) {
      // Before the pass: the park alone, or nothing.
      ASSERT_EQ(points.size(), c.last ? 1u : 0u) << c.park << " " << c.clock;
    } else {
      ASSERT_GE(points.size(), 1u);
      // The pass's commands point at printed lines of the pass.
      for (std::size_t i = 0; i + (c.last ? 1 : 0) < points.size(); ++i) {
        const std::optional<Position> at = PointedAt(points[i]);
        ASSERT_TRUE(at);
        bool printed = false;
        for (std::size_t k = 0; k < up; ++k) {
          printed = printed || (SameDirection(at->azimuth, std::stod(rows[k][kAzimuth])) < 0.005 &&
                                std::fabs(at->elevation - std::stod(rows[k][kElevation])) < 0.005);
        }
        EXPECT_TRUE(printed) << c.park << ": " << points[i];
      }
    }
    if (c.last) {
      const std::optional<Position> at = PointedAt(points.back());
      ASSERT_TRUE(at);
      EXPECT_LT(SameDirection(at->azimuth, c.last->azimuth), 0.005) << points.back();
      EXPECT_EQ(at->elevation, c.last->elevation) << points.back();
    }
  }
}

TEST(FollowTest, ARotatorThatCannotKeepUpIsSaidToLagAndThenToHaveCaughtUp) {
  // One rotator never moves; the other jumps to its last command after 30
  // questions (six seconds of lines).
  FakeDaemon stuck(GoodRotator);
  std::atomic<int> asked{0};
  std::mutex mutex;
  std::string last_point = "P 0.00 0.00";
  FakeDaemon late([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    if (line.rfind("P ", 0) == 0) last_point = line;
    if (line != "p") return GoodRotator(line);
    if (++asked <= 30) return std::string("0.00\n0.00\n");
    const std::optional<Position> at = PointedAt(last_point);
    char reply[64];
    std::snprintf(reply, sizeof reply, "%.2f\n%.2f\n", at->azimuth, at->elevation);
    return std::string(reply);
  });
  StartedProgram stuck_run(Follow("25544", kIssTop, "7", {"--rotctld", stuck.address()}));
  StartedProgram late_run(Follow("25544", kIssTop, "7", {"--rotctld", late.address()}));
  const ProgramResult never = stuck_run.Wait(kHang), caught = late_run.Wait(kHang);
  ASSERT_EQ(never.status, 0) << never.err;
  ASSERT_EQ(caught.status, 0) << caught.err;
  std::smatch match;
  const std::regex lags("tletrack: rotator lags the satellite by ([0-9]+)\u00b0\n");
  ASSERT_TRUE(std::regex_match(never.err, match, lags)) << never.err;
  // As far as the satellite is from where the antenna stands, some five
  // seconds into the pass.
  const auto rows = Rows(never.out);
  ASSERT_EQ(rows.size(), 36u);
  const double said = std::stod(match[1]);
  EXPECT_NEAR(said, Apart(0, 0, std::stod(rows[26][kAzimuth]), std::stod(rows[26][kElevation])),
              1.0);
  ASSERT_TRUE(std::regex_match(caught.err, match,
                               std::regex("tletrack: rotator lags the satellite by [0-9]+\u00b0\n"
                                          "tletrack: rotator has caught up with the satellite\n")))
      << caught.err;
}

TEST(FollowTest, PreAosLinesCountTheSecondsToTheRise) {
  // Without a rotator too.
  const ProgramResult run = RunProgram(Follow("33591", "2026-12-22T10:33:30Z", "1"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 6u);
  // The pass list's rise is the first whole second up: 10:33:44.
  EXPECT_NEAR(std::stod(rows[0][kAosIn]), 14.0, 1.0);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_NEAR(std::stod(rows[i - 1][kAosIn]) - std::stod(rows[i][kAosIn]), 0.2, 0.051);
  }
}

TEST(FollowTest, TheRadioIsTunedThroughTheConvertersAndSetToTheMode) {
  HamlibDaemon rigctld("rigctld", FreeLoopbackPort());
  const ProgramResult run = RunProgram(
      Follow("25544", kIssTop, "1",
             {"--downlink", "437.8MHz", "--uplink", "145990k", "--downlink-offset", "300M",
              "--uplink-offset", "-100M", "--mode", "usb", "--rigctld", rigctld.address()}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto last = Rows(run.out).back();
  // The columns stay the frequencies at the antenna.
  const double rate = std::stod(last[kRangeRate]);
  EXPECT_NEAR(std::stod(last[kDown]), 437800000.0 * (1 - rate / kSpeedOfLight), 1.0);
  EXPECT_NEAR(std::stod(last[kUp]), 145990000.0 * (1 + rate / kSpeedOfLight), 1.0);
  EXPECT_EQ(Ask(rigctld.port(), "f", 1),
            std::vector<std::string>{std::to_string(std::stoll(last[kDown]) - 300000000)});
  EXPECT_EQ(Ask(rigctld.port(), "i", 1),
            std::vector<std::string>{std::to_string(std::stoll(last[kUp]) + 100000000)});
  const std::vector<std::string> mode = Ask(rigctld.port(), "m", 2);
  ASSERT_EQ(mode.size(), 2u);
  EXPECT_EQ(mode[0], "USB");
  const std::vector<std::string> transmit = Ask(rigctld.port(), "x", 2);
  ASSERT_EQ(transmit.size(), 2u);
  EXPECT_EQ(transmit[0], "USB");
}

TEST(FollowTest, AFrequencyWithoutItsUnitIsRefusedWithTheUnitItLacks) {
  const ProgramResult run = RunProgram(Follow("25544", kIssTop, "1", {"--downlink", "437.800"}));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tletrack: --downlink 437.800: did you mean 437.800 MHz? write 437.800M\n");
  const ProgramResult once =
      RunProgram({"--once", "keps", kKeps, "station", kStation, "--uplink", "145990"});
  EXPECT_EQ(once.status, 2);
  EXPECT_EQ(once.err, "tletrack: --uplink 145990: did you mean 145990 kHz? write 145990k\n");
}

TEST(FollowTest, DeviceSettingsOfAConfigFileWaitForARunWithTheDevices) {
  const TempFile config("--park no\n--rotator-step 2\n--mode FM\n--downlink-offset 116M\n");
  const char* before = std::getenv("TLETRACK_CONFIG");
  const std::optional<std::string> kept =
      before ? std::optional<std::string>(before) : std::nullopt;
  ASSERT_EQ(::setenv("TLETRACK_CONFIG", config.path().c_str(), 1), 0);
  const ProgramResult quiet = RunProgram(Follow("25544", kIssTop, "0.2"));
  // The same settings on the command line ask for what they need.
  const ProgramResult asked = RunProgram(Follow("25544", kIssTop, "0.2", {"--park", "no"}));
  if (kept) {
    ::setenv("TLETRACK_CONFIG", kept->c_str(), 1);
  } else {
    ::unsetenv("TLETRACK_CONFIG");
  }
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(Rows(quiet.out).size(), 2u);
  EXPECT_EQ(asked.status, 2);
  EXPECT_EQ(asked.err, "tletrack: --park needs --rotctld HOST[:PORT]\n");
}

TEST(FollowTest, TheRadioHearsOfAFrequencyOnlyWhenItChanged) {
  FakeDaemon radio([](const std::string&) { return std::string("RPRT 0\n"); });
  // A geostationary satellite's Doppler shift moves by a hertz now and then.
  const ProgramResult run = RunProgram(
      Follow("41866", kIssTop, "3",
             {"--downlink", "1694100000", "--uplink", "2027000000", "--rigctld", radio.address()}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  const std::vector<std::string> received = radio.received();
  const std::vector<std::string> down = Starting(received, "F "), up = Starting(received, "I ");
  ASSERT_FALSE(down.empty());
  ASSERT_FALSE(up.empty());
  EXPECT_LT(down.size(), rows.size());
  for (std::size_t i = 1; i < down.size(); ++i) EXPECT_NE(down[i], down[i - 1]);
  for (std::size_t i = 1; i < up.size(); ++i) EXPECT_NE(up[i], up[i - 1]);
  EXPECT_EQ(down.back(), "F " + rows.back()[kDown]);
  EXPECT_EQ(up.back(), "I " + rows.back()[kUp]);
  // Split goes on once, before the first transmit frequency.
  const std::vector<std::string> split = Starting(received, "S ");
  ASSERT_EQ(split, std::vector<std::string>{"S 1 VFOB"});
  std::size_t split_at = 0, first_up_at = 0;
  for (std::size_t i = 0; i < received.size(); ++i) {
    if (received[i] == "S 1 VFOB") split_at = i;
    if (received[i] == up.front() && first_up_at == 0) first_up_at = i;
  }
  EXPECT_LT(split_at, first_up_at);
}

TEST(FollowTest, WhenTheRunEndsTheLastCommandIsTheLastLine) {
  FakeDaemon rotator(GoodRotator);
  const ProgramResult run =
      RunProgram(Follow("25544", kIssTop, "1", {"--rotctld", rotator.address()}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  std::vector<std::string> received = rotator.received();
  // Only the question where the rotator stands comes after the last command,
  // which goes out whatever the step.
  while (!received.empty() && received.back() == "p") received.pop_back();
  ASSERT_FALSE(received.empty());
  double azimuth = 0, elevation = 0;
  ASSERT_EQ(std::sscanf(received.back().c_str(), "P %lf %lf", &azimuth, &elevation), 2)
      << received.back();
  EXPECT_LT(SameDirection(azimuth, std::stod(rows.back()[kAzimuth])), 0.005);
  EXPECT_NEAR(elevation, std::stod(rows.back()[kElevation]), 0.005);
}

TEST(FollowTest, ARefusalIsReportedOncePerKindAndTheFollowGoesOn) {
  // A rotator that refuses every pointing, and a radio that refuses split.
  FakeDaemon rotator([](const std::string& line) {
    return line.rfind("P ", 0) == 0 ? std::string("RPRT -1\n") : GoodRotator(line);
  });
  FakeDaemon radio([](const std::string& line) {
    return std::string(line.rfind("S ", 0) == 0 ? "RPRT -11\n" : "RPRT 0\n");
  });
  const ProgramResult run =
      RunProgram(Follow("25544", kIssTop, "1",
                        {"--uplink", "145990000", "--rotctld", rotator.address(), "--rigctld",
                         radio.address(), "--rotator-step", "0"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(run.out).size(), 6u);
  EXPECT_EQ(Count(run.err, "refused"), 2u) << run.err;
  EXPECT_EQ(Count(run.err, "tletrack: rotctld at " + rotator.address() + " refused 'P "), 1u)
      << run.err;
  EXPECT_EQ(
      Count(run.err, "tletrack: rigctld at " + radio.address() + " refused 'S 1 VFOB': RPRT -11"),
      1u)
      << run.err;
  EXPECT_EQ(Count(run.err, "lost"), 0u) << run.err;
  // Pointing goes on every interval, and the transmit frequency is set.
  EXPECT_EQ(Starting(rotator.received(), "P ").size(), 6u);
  EXPECT_FALSE(Starting(radio.received(), "I ").empty());
}

TEST(FollowTest, ADaemonThatCannotBeReachedIsStatus2WithItsAddress) {
  for (const std::string option : {"--rotctld", "--rigctld"}) {
    const int port = FreeLoopbackPort();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const ProgramResult run =
        RunProgram(Follow("25544", kIssTop, "1", {"--downlink", "1e8", option, address}));
    EXPECT_EQ(run.status, 2) << option;
    EXPECT_EQ(run.out, "") << option;
    EXPECT_EQ(run.err, "tletrack: cannot connect to " + option.substr(2) + " at " + address +
                           ": Connection refused\n");
  }
}

TEST(FollowTest, ADaemonThatNeverTakesTheConnectionIsStatus2AfterTheConnectTimeout) {
  const int port = FreeLoopbackPort();
  const FullListenQueue queue(port);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const ProgramResult run = RunProgram(Follow("25544", kIssTop, "1", {"--rotctld", address}));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tletrack: cannot connect to rotctld at " + address + ": no answer within 3.0 s\n");
}

TEST(FollowTest, AStopWhileADaemonKeepsTheConnectionWaitingEndsTheRunAtOnce) {
  const int port = FreeLoopbackPort();
  const FullListenQueue queue(port);
  StartedProgram follow(
      Follow("25544", kIssTop, "1", {"--rotctld", "127.0.0.1:" + std::to_string(port)}));
  bool connecting = false;
  for (int i = 0; i < 3000 && !(connecting = ConnectingTo(follow.pid(), port)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(connecting);
  follow.Signal(SIGINT);
  const ProgramResult run = follow.Wait(kHang);
  // Ended by the stop, not by the connect timeout (status 2 with a message).
  EXPECT_EQ(run.status, 128 + SIGINT) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
}

TEST(FollowTest, AKilledDaemonIsReportedOnceAndTheFollowGoesOnUntilItIsBack) {
  const int port = FreeLoopbackPort();
  auto rigctld = std::make_unique<HamlibDaemon>("rigctld", port);
  // Long enough for the retries (after 0.25, 0.75, 1.75 and 3.75 s) to find
  // the daemon back even on a slow machine.
  StartedProgram follow(
      Follow("25544", kIssTop, "6", {"--downlink", "437800000", "--rigctld", rigctld->address()}));
  ASSERT_TRUE(follow.WaitForLines(4, kHang));
  rigctld->Kill();
  ASSERT_TRUE(follow.WaitForLines(9, kHang));
  rigctld->Start();
  const ProgramResult run = follow.Wait(kHang);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(run.out).size(), 31u);
  EXPECT_EQ(Count(run.err, "tletrack: lost rigctld at 127.0.0.1:" + std::to_string(port)), 1u)
      << run.err;
  EXPECT_EQ(Count(run.err, "answers again"), 1u) << run.err;
  EXPECT_EQ(Ask(port, "f", 1), std::vector<std::string>{Rows(run.out).back()[kDown]});
}

struct Misbehaviour {
  const char* what;
  FakeDaemon::Answer answer;
  // What the report says, from rotctld and from rigctld (the rotator's first
  // command, \dump_caps, takes any lines until its RPRT).
  const char* rotctld_says;
  const char* rigctld_says;
  bool reported_once;  // false where the daemon answers well, then badly
};

TEST(FollowTest, NoDaemonCanHangTheFollow) {
  const std::vector<Misbehaviour> cases = {
      {"garbage", [](const std::string&) { return std::string("what?\n"); }, "no reply",
       "unexpected reply 'what?'", true},
      {"silence", [](const std::string&) { return std::string(); }, "no reply", "no reply", true},
      {"an endless line", [](const std::string&) { return std::string(1 << 20, 'x'); },
       "longer than 1024 bytes", "longer than 1024 bytes", true},
      {"a flood of lines",
       [](const std::string&) {
         std::string flood;
         for (int i = 0; i < 100000; ++i) flood += "line\n";
         return flood;
       },
       "longer than 1000 lines", "unexpected reply 'line'", true},
      {"a reply too many", [](const std::string&) { return std::string("RPRT 0\nRPRT 0\n"); },
       "unexpected line", "unexpected line", false},
  };
  // All at once: each must outlast the 2 s reply timeout.
  struct Run {
    std::string label;
    const Misbehaviour* bad;
    std::string daemon;
    std::unique_ptr<FakeDaemon> fake;
    std::unique_ptr<StartedProgram> follow;
  };
  std::vector<Run> runs;
  for (const Misbehaviour& bad : cases) {
    for (const std::string daemon : {"rotctld", "rigctld"}) {
      Run run{std::string(bad.what) + " from " + daemon, &bad, daemon,
              std::make_unique<FakeDaemon>(bad.answer), nullptr};
      run.follow = std::make_unique<StartedProgram>(
          Follow("25544", kIssTop, "2.6",
                 {"--downlink", "437800000", "--" + daemon, run.fake->address()}));
      runs.push_back(std::move(run));
    }
  }
  for (Run& each : runs) {
    const ProgramResult run = each.follow->Wait(kHang);
    EXPECT_EQ(run.status, 0) << each.label << ": " << run.err;
    EXPECT_EQ(Rows(run.out).size(), 14u) << each.label;
    const std::size_t reports = Count(run.err, "tletrack: lost " + each.daemon);
    if (each.bad->reported_once) {
      EXPECT_EQ(reports, 1u) << each.label << ": " << run.err;
    } else {
      EXPECT_GE(reports, 1u) << each.label << ": " << run.err;
    }
    const std::string says =
        each.daemon == "rotctld" ? each.bad->rotctld_says : each.bad->rigctld_says;
    EXPECT_NE(run.err.find(says), std::string::npos) << each.label << ": " << run.err;
  }
}

TEST(FollowTest, StopSignalsEndTheRunAfterClosingTheConnections) {
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    FakeDaemon rotator(GoodRotator);
    StartedProgram follow({"--follow", "25544", "keps", kKeps, "station", kStation, "--interval",
                           "0.2", "--rotctld", rotator.address()});
    ASSERT_TRUE(follow.WaitForLines(3, kHang));
    follow.Signal(signal);
    const ProgramResult run = follow.Wait(kHang);
    EXPECT_EQ(run.status, 128 + signal) << run.err;
    EXPECT_EQ(run.err, "");
    for (int i = 0; i < 100 && rotator.closed_by_client() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(rotator.closed_by_client(), 1) << "signal " << signal;
  }
}

// Starts the program with `args` and its output into a pipe, SIGINT ignored
// first when asked (as nohup and background jobs leave it); the pid, and the
// pipe's reading end in *out.
pid_t StartWithOutputPipe(std::vector<std::string> args, bool ignore_interrupt, int* out) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  std::string program = TLETRACK_EXE;
  args.insert(args.begin(), program);
  const pid_t pid = fork();
  if (pid == 0) {
    if (ignore_interrupt) std::signal(SIGINT, SIG_IGN);
    dup2(pipe_ends[1], 1);
    close(pipe_ends[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  *out = pipe_ends[0];
  return pid;
}

// Waits for `pid`, killing it after `kHang`; its wait status, or nullopt if it hung.
std::optional<int> WaitOrKill(pid_t pid) {
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + kHang;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

TEST(FollowTest, AnInterruptWhileTheElementsLoadEndsTheRunAsTheInterrupt) {
  // The element file is a FIFO that a writer holds open and never fills: the
  // load waits in its read, as on a slow source.
  const std::string fifo =
      (std::filesystem::temp_directory_path() / ("tletrack-fifo-" + std::to_string(getpid())))
          .string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int out = -1;
  const pid_t pid = StartWithOutputPipe(
      {"--follow", "25544", "keps", fifo, "station", kStation, "--for", "1"}, false, &out);
  ASSERT_GT(pid, 0);
  int writer = -1;
  for (int i = 0; i < 3000 && (writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GE(writer, 0) << "the program never opened the element file";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into its read
  kill(pid, SIGINT);
  const std::optional<int> status = WaitOrKill(pid);
  close(writer);
  close(out);
  std::filesystem::remove(fifo);
  ASSERT_TRUE(status.has_value()) << "the interrupt did not end the load";
  // Ended by the signal itself, so the shell reports 130, not a read error.
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), SIGINT);
}

TEST(FollowTest, AnInterruptTheCallerIgnoresStaysIgnored) {
  int out = -1;
  const pid_t pid = StartWithOutputPipe(Follow("25544", kIssTop, "1"), true, &out);
  ASSERT_GT(pid, 0);
  std::string text;
  char buffer[4096];
  // The header and the first line: the run is following.
  while (std::count(text.begin(), text.end(), '\n') < 2) {
    const ssize_t got = read(out, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  kill(pid, SIGINT);
  for (ssize_t got; (got = read(out, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(out);
  const std::optional<int> status = WaitOrKill(pid);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(Rows(text).size(), 6u) << "the whole second at 0.2 s, interrupt or not";
}

TEST(FollowTest, AStopEndsTheRunEvenWhenNobodyReadsTheOutput) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  fcntl(out[1], F_SETPIPE_SZ, 4096);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    ExecFollowingTheIss("0.01");
  }
  close(out[1]);
  // Full once a whole pipe of lines is waiting and no more arrive.
  int waiting = 0, before = -1;
  for (int i = 0; i < 500 && (waiting < 3500 || waiting != before); ++i) {
    before = waiting;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ioctl(out[0], FIONREAD, &waiting);
  }
  kill(pid, SIGTERM);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 500 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  ASSERT_NE(done, 0) << "the program hung on its full output";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

TEST(FollowTest, AnOutputThatCannotBeWrittenIsStatus1) {
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  close(out[0]);  // nobody will ever read the lines
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(err[0]);
    ExecFollowingTheIss("0.2");
  }
  close(out[1]);
  close(err[1]);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 500 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  char buffer[512] = {};
  const ssize_t got = read(err[0], buffer, sizeof buffer - 1);
  close(err[0]);
  ASSERT_NE(done, 0) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
            "tletrack: cannot write to standard output: Broken pipe\n");
}

TEST(FollowTest, BadUsageIsStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--follow", "25544", "keps", kKeps},                             // no station
      {"--follow", "99999", "keps", kKeps, "station", kStation},        // no such object
      {"--follow", "25544,20580", "keps", kKeps, "station", kStation},  // two IDs
      {"--follow", "25544", "keps", kKeps, "station", kStation, "--rigctld", "127.0.0.1"},
      {"--follow", "25544", "keps", kKeps, "station", kStation, "--rotctld", "127.0.0.1:0"},
      {"--follow", "25544", "keps", kKeps, "station", kStation, "--interval", "0"},
      {"--once", "keps", kKeps, "station", kStation, "--rotctld", "127.0.0.1"},
      {"--follow", "25544", "keps", kKeps, "station", kStation, "--mode", "FM"},
      {"--follow", "25544", "keps", kKeps, "station", kStation, "--park", "no"},
      {"--follow", "25544", "keps", kKeps, "station", kStation, "--rotator-step", "2"},
      {"--follow", "25544", "keps", kKeps, "station", kStation, "--downlink", "437.8M",
       "--downlink-offset", "116M"},
      {"--follow", "25544", "keps", kKeps, "station", kStation, "--downlink", "437.8M",
       "--downlink-offset", "500M", "--rigctld", "127.0.0.1"},
      {"--follow", "25544", "keps", kKeps, "station", kStation, "--uplink-offset", "116M",
       "--rigctld", "127.0.0.1", "--downlink", "437.8M"},
  };
  for (const auto& args : cases) {
    const ProgramResult run = RunProgram(args);
    EXPECT_EQ(run.status, 2) << args[1] << " " << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("tletrack: ", 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace tletrack
