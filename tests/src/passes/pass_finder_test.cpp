// The pass finder against a dense scan of the same looks: no pass that
// climbs a degree above the minimum is missed, no listed pass holds a stretch
// below the horizon, and the summit is the elevation's true top.
#include "passes/pass_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/reference_sets.h"
#include "time/sidereal_angle.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using passes::Pass;
using passes::PassFinder;

constexpr double kRadians = 3.141592653589793 / 180.0;
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kFrom = 1516492800;  // 2018-01-21 00:00 UTC
// The longest stretch below the horizon a listed pass may hold, seconds.
constexpr std::int64_t kLongestDip = 3;
// The Earth's turn in the inertial frame, rad/s.
constexpr double kSpin = 7.292115855e-5;

Station Geodetic(double lat, double lon, double height_m) {
  return {lat * kRadians, lon * kRadians, height_m / 1000.0, StationModel::geodetic};
}
Station Spherical(double lat, double lon) {
  return {lat * kRadians, lon * kRadians, 0.0, StationModel::spherical};
}

const std::vector<ZvSatelliteData>& Catalogue() {
  static const std::vector<ZvSatelliteData> sets = testing_support::LoadParsed(TLETRACK_CATALOG);
  return sets;
}

ZvSatelliteData SetOf(int id) {
  for (const ZvSatelliteData& set : Catalogue()) {
    if (set.sat_id == id) return set;
  }
  ADD_FAILURE() << "no set " << id;
  return {};
}

// The geometric elevation (degrees) at a moment between seconds, from the
// prepared orbit's position and the sidereal angle carried on by the spin.
double ElevationBetweenSeconds(const Orbit& orbit, const Station& station, std::int64_t second,
                               double fraction) {
  const State s = orbit.At(orbit.MinutesSinceEpoch(second) + fraction / 60.0);
  ZvSatelliteData placed{};
  placed.sat_id = orbit.record().sat_id;
  placed.x = s.position[0];
  placed.y = s.position[1];
  placed.z = s.position[2];
  placed.meridian = GreenwichSiderealAngle(second) + kSpin * fraction;
  return ObserveFrom(station, placed).elevation / kRadians;
}

// One object's looks every `spacing` seconds, each second on demand.
class DenseScan {
 public:
  DenseScan(const ZvSatelliteData& set, const Station& station)
      : orbit_(Orbit::OfRecord(set)), station_(station) {}

  double ElevationAt(std::int64_t t) const {
    const ZvSatelliteData at = orbit_.RecordAt(t);
    if (StatusOf(at) != EvaluationStatus::ok) return std::nan("");
    return ObserveFrom(station_, at).elevation / kRadians;
  }
  bool Up(std::int64_t t) const { return !(ElevationAt(t) < 0); }

  // The seconds below the horizon in a row that hold `t`, up to a limit.
  std::int64_t DipAround(std::int64_t t) const {
    std::int64_t first = t, last = t;
    while (t - first < 60 && !Up(first - 1)) --first;
    while (last - t < 60 && !Up(last + 1)) ++last;
    return last - first + 1;
  }

  const Orbit& orbit() const { return orbit_; }
  const Station& station() const { return station_; }

 private:
  Orbit orbit_;
  Station station_;
};

// A stretch of samples above the horizon.
struct UpStretch {
  std::int64_t first, last, top;
  double highest;
};

std::vector<UpStretch> RunsOf(const DenseScan& scan, std::int64_t from, std::int64_t to,
                              std::int64_t spacing) {
  std::vector<UpStretch> runs;
  std::optional<UpStretch> open;
  for (std::int64_t t = from; t <= to; t += spacing) {
    const double el = scan.ElevationAt(t);
    if (!std::isfinite(el)) break;
    if (el >= 0) {
      if (!open) open = UpStretch{t, t, t, el};
      open->last = t;
      if (el > open->highest) {
        open->highest = el;
        open->top = t;
      }
    } else if (open) {
      runs.push_back(*open);
      open.reset();
    }
  }
  if (open) runs.push_back(*open);
  return runs;
}

// The finder's summit elevation (rad) in the degrees of the scans here.
double SummitDegrees(const Pass& pass) { return pass.highest.look.elevation * kDegreesPerRadian; }

// The passes the program lists: those that reach the minimum.
std::vector<Pass> Listed(const ZvSatelliteData& set, const Station& station, double min_el,
                         std::int64_t from, std::int64_t to) {
  const PassFinder finder(set, station, false, min_el);
  std::vector<Pass> kept;
  for (const Pass& pass : finder.PassesIn(from, to)) {
    if (SummitDegrees(pass) >= min_el) kept.push_back(pass);
  }
  return kept;
}

std::int64_t StartOf(const Pass& pass, std::int64_t from) {
  return pass.aos ? pass.aos->time : from;
}
std::int64_t EndOf(const Pass& pass, std::int64_t to) {
  return pass.los ? pass.los->time : to + kDay;
}

// Every check of one object, station and minimum over [from, to) against
// the dense scan's runs; returns the qualifying runs it found.
int CheckAgainstDenseScan(const DenseScan& scan, double min_el, std::int64_t from, std::int64_t to,
                          const std::vector<UpStretch>& runs, std::int64_t spacing,
                          const std::vector<Pass>& passes) {
  for (const Pass& pass : passes) {
    const std::int64_t first = StartOf(pass, from), end = EndOf(pass, to);
    SCOPED_TRACE("pass from " + std::to_string(first) + " to " + std::to_string(end));
    // Rise and set to the second.
    if (pass.aos) {
      EXPECT_TRUE(scan.Up(first));
      EXPECT_FALSE(scan.Up(first - 1));
    }
    if (pass.los) {
      EXPECT_FALSE(scan.Up(end));
      EXPECT_TRUE(scan.Up(end - 1));
    }
    // Nothing below the horizon in between, but for a few seconds.
    for (std::int64_t t = first; t < std::min(end, to + kDay); t += spacing) {
      if (!scan.Up(t) && scan.DipAround(t) > kLongestDip) {
        ADD_FAILURE() << "below the horizon at " << t;
        break;
      }
    }
  }
  int qualifying = 0;
  for (const UpStretch& run : runs) {
    if (run.first >= to || run.highest < min_el + 1.0) continue;
    ++qualifying;
    SCOPED_TRACE("run from " + std::to_string(run.first) + " to " + std::to_string(run.last));
    const auto holding = std::find_if(passes.begin(), passes.end(), [&](const Pass& pass) {
      return StartOf(pass, from) <= run.top && run.top < EndOf(pass, to);
    });
    if (holding == passes.end()) {
      ADD_FAILURE() << "missed, highest " << run.highest;
      continue;
    }
    // A pass without a set has its summit looked for in the window only.
    if (holding->los) {
      EXPECT_GE(SummitDegrees(*holding), run.highest - 1e-9);
    }
  }
  return qualifying;
}

// The faults as found: a short high pass stepped over at --min-el 5, a dip
// of a few hundredths of a degree that joined two passes, and a pass at
// -12 degrees in its middle listed as one.
TEST(PassFinder, ListsEachPassOfTheReportedCasesAsASecondByOneScanDoes) {
  struct Case {
    int id;
    Station station;
    double min_el;
    std::int64_t days;
    int passes;  // listed, as the dense scan counts them
  };
  const Case cases[] = {
      {15429, Geodetic(-33.9, 18.4, 50), 0, 2, 2},
      {15429, Geodetic(-33.9, 18.4, 50), 5, 2, 2},
      {39166, Geodetic(-16.5, 179.95, 5), 0, 1, 2},
      {26410, Geodetic(-33.9, 18.4, 50), 5, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("object " + std::to_string(c.id) + " at --min-el " + std::to_string(c.min_el));
    const ZvSatelliteData set = SetOf(c.id);
    const DenseScan scan(set, c.station);
    const std::int64_t to = kFrom + c.days * kDay;
    const std::vector<UpStretch> runs = RunsOf(scan, kFrom, to + kDay, 1);
    const std::vector<Pass> passes = Listed(set, c.station, c.min_el, kFrom, to);
    EXPECT_EQ(CheckAgainstDenseScan(scan, c.min_el, kFrom, to, runs, 1, passes), c.passes);
    EXPECT_EQ(passes.size(), static_cast<std::size_t>(c.passes));
  }
}

// Low, medium, synchronous and eccentric orbits from stations on the sphere
// and the ellipsoid, at three minimums, over two days.
TEST(PassFinder, MissesNoPassAndJoinsNoneOverOrbitsOfEveryKind) {
  const int ids[] = {41617, 40020, 3669,  19822, 41882, 38858, 32276, 39166,
                     15429, 13070, 38753, 22671, 26410, 40485, 23802};
  const Station stations[] = {Spherical(52.2053, 0.1218), Geodetic(-33.9, 18.4, 50),
                              Geodetic(-16.5, 179.95, 5), Geodetic(78.2, 15.6, 500)};
  constexpr std::int64_t kSpacing = 4;
  const std::int64_t to = kFrom + 2 * kDay;
  int qualifying = 0;
  for (const int id : ids) {
    const ZvSatelliteData set = SetOf(id);
    for (const Station& station : stations) {
      const DenseScan scan(set, station);
      const std::vector<UpStretch> runs = RunsOf(scan, kFrom, to + kDay, kSpacing);
      for (const double min_el : {0.0, 5.0, 10.0}) {
        SCOPED_TRACE("object " + std::to_string(id) + " from " +
                     std::to_string(station.latitude / kRadians) + " at --min-el " +
                     std::to_string(min_el));
        qualifying += CheckAgainstDenseScan(scan, min_el, kFrom, to, runs, kSpacing,
                                            Listed(set, station, min_el, kFrom, to));
      }
    }
  }
  EXPECT_GT(qualifying, 300);
}

// Near the zenith a whole second moves the look by a degree: the summit's
// elevation is the top between the seconds, not the best second's.
TEST(PassFinder, GivesTheSummitBetweenTheSeconds) {
  const int ids[] = {41617, 40020, 43013};
  const Station stations[] = {Geodetic(52.2053, 0.1218, 20), Geodetic(-33.9, 18.4, 50)};
  int high = 0;
  for (const int id : ids) {
    const ZvSatelliteData set = SetOf(id);
    for (const Station& station : stations) {
      const DenseScan scan(set, station);
      for (const Pass& pass : Listed(set, station, 30.0, kFrom, kFrom + 4 * kDay)) {
        const std::int64_t top = pass.highest.time;
        double finest = -90;
        for (int i = -100; i <= 100; ++i) {
          finest = std::max(finest, ElevationBetweenSeconds(scan.orbit(), station, top, i / 100.0));
        }
        SCOPED_TRACE("summit at " + std::to_string(top));
        EXPECT_NEAR(SummitDegrees(pass), finest, 0.0005);
        EXPECT_GE(SummitDegrees(pass), scan.ElevationAt(top) - 1e-9);
        high += SummitDegrees(pass) > 80.0 && SummitDegrees(pass) - scan.ElevationAt(top) > 0.01;
      }
    }
  }
  // Some summits lie high enough for the seconds to miss them by more.
  EXPECT_GT(high, 0);
}

}  // namespace
}  // namespace tletrack
