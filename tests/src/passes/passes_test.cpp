// The public pass finder: the passes the program lists, through the public
// face alone, and each pass's moments against a scan of every second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/independent_look.h"
#include "tletrack.h"

namespace tletrack {
namespace {

constexpr double kDegree = 0.017453292519943295;

std::vector<Orbit> Catalog() {
  std::vector<Orbit> orbits;
  std::string reason;
  EXPECT_TRUE(LoadOrbits(TLETRACK_CATALOG, Family::better, &orbits, &reason)) << reason;
  return orbits;
}

Orbit ById(const std::vector<Orbit>& orbits, int id) {
  for (const Orbit& orbit : orbits) {
    if (orbit.id() == id) return orbit;
  }
  ADD_FAILURE() << "no set " << id;
  return orbits.front();
}

double Elevation(const Orbit& body, const Observer& observer, std::int64_t t) {
  return LookAt(body, observer, Time{t, 0.0}).elevation;
}

// As the pass list prints a pass.
std::string Row(const Pass& pass) {
  auto event = [](const std::optional<PassEvent>& e) {
    char text[64];
    std::snprintf(text, sizeof text, "%s,%.2f", e ? UtcText(e->time).c_str() : "",
                  e ? e->azimuth / kDegree : 0.0);
    return std::string(text);
  };
  char summit[64];
  std::snprintf(summit, sizeof summit, "%s,%.2f", UtcText(pass.summit.time).c_str(),
                pass.summit.elevation / kDegree);
  return event(pass.rise) + "," + summit + "," + event(pass.set) + "," +
         (pass.visible ? "yes" : "no");
}

TEST(PublicPasses, ListsThePassesTheProgramLists) {
  // The program's --passes rows (family "better") for these stations and windows.
  const std::vector<Orbit> catalog = Catalog();
  Observer optical = Observer::Geodetic(52.2053, 0.1218, 20);
  optical.refraction = true;
  const std::vector<Pass> flock =
      FindPasses(ById(catalog, 41568), optical, *ParseUtc("2018-01-21T00:00:00Z"),
                 *ParseUtc("2018-01-22T00:00:00Z"), 10 * kDegree);
  const std::vector<std::string> expected = {
      "2018-01-21T17:11:15Z,201.55,2018-01-21T17:15:28Z,12.24,2018-01-21T17:19:44Z,82.80,yes",
      "2018-01-21T18:44:57Z,241.32,2018-01-21T18:49:49Z,44.92,2018-01-21T18:54:44Z,79.82,yes",
      "2018-01-21T20:19:39Z,267.81,2018-01-21T20:24:36Z,81.74,2018-01-21T20:29:34Z,92.22,no",
      "2018-01-21T21:54:28Z,280.17,2018-01-21T21:59:22Z,44.85,2018-01-21T22:04:15Z,118.71,no",
      "2018-01-21T23:29:29Z,277.02,2018-01-21T23:33:43Z,12.21,2018-01-21T23:37:57Z,158.44,no"};
  ASSERT_EQ(flock.size(), expected.size());
  for (std::size_t i = 0; i < flock.size(); ++i) EXPECT_EQ(Row(flock[i]), expected[i]);

  std::vector<Orbit> sample;
  std::string reason;
  ASSERT_TRUE(LoadOrbits(TLETRACK_SAMPLE_DATA "/sample.tle", Family::better, &sample, &reason));
  const std::vector<Pass> iss =
      FindPasses(ById(sample, 25544), Observer::Spherical(52.2053, 0.1218),
                 *ParseUtc("2026-12-22T00:00:00Z"), *ParseUtc("2026-12-23T00:00:00Z"));
  ASSERT_EQ(iss.size(), 5u);
  EXPECT_EQ(Row(iss[0]),
            "2026-12-22T01:02:30Z,252.55,2026-12-22T01:07:45Z,65.49,2026-12-22T01:13:00Z,83.14,no");
  EXPECT_EQ(Row(iss[4]),
            "2026-12-22T22:34:53Z,205.45,2026-12-22T22:39:31Z,15.77,2026-12-22T22:44:10Z,81.27,no");
}

TEST(PublicPasses, RiseSummitAndSetHoldAgainstEverySecond) {
  const std::vector<Orbit> catalog = Catalog();
  const Observer home = Observer::Geodetic(52.2053, 0.1218, 20);
  const Time start = *ParseUtc("2018-01-21T00:00:00Z");
  int checked = 0;
  for (std::size_t i = 0; i < catalog.size(); i += 61) {
    const Orbit& body = catalog[i];
    for (const Pass& pass : FindPasses(body, home, start, start.Plus(86400))) {
      if (!pass.rise || !pass.set) continue;
      const std::int64_t rise = pass.rise->time.seconds, set = pass.set->time.seconds;
      ASSERT_GE(Elevation(body, home, rise), 0.0) << body.id();
      ASSERT_LT(Elevation(body, home, rise - 1), 0.0) << body.id();
      ASSERT_LT(Elevation(body, home, set), 0.0) << body.id();
      ASSERT_GE(Elevation(body, home, set - 1), 0.0) << body.id();
      double highest = -10;
      std::int64_t at = 0;
      for (std::int64_t t = rise; t < set; ++t) {
        const double e = Elevation(body, home, t);
        if (e > highest) highest = e, at = t;
      }
      // The summit's second is the highest second; its elevation is taken
      // between the seconds: the highest of a scan of hundredths about it.
      EXPECT_EQ(pass.summit.time.seconds, at) << body.id();
      double finest = -10;
      for (int k = -100; k <= 100; ++k) {
        finest = std::max(finest, LookAt(body, home, Time{at, 0.0}.Plus(k * 0.01)).elevation);
      }
      EXPECT_NEAR(pass.summit.elevation, finest, 1e-6) << body.id();
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST(PublicPasses, NextPassAndTheMomentAnElevationIsReached) {
  const std::vector<Orbit> catalog = Catalog();
  const Orbit iss = ById(catalog, 25544);
  const Observer home = Observer::Geodetic(52.2053, 0.1218, 20);
  const Time start = *ParseUtc("2018-01-21T00:00:00Z");
  const std::vector<Pass> all = FindPasses(iss, home, start, start.Plus(2 * 86400), 30 * kDegree);
  ASSERT_GE(all.size(), 2u);
  const std::optional<Pass> next = NextPass(iss, home, all[0].set->time, 30 * kDegree, 2);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->rise->time, all[1].rise->time);
  EXPECT_EQ(next->summit.time, all[1].summit.time);
  EXPECT_FALSE(NextPass(iss, home, start, 89.9 * kDegree, 0.5));

  const Time reached =
      ElevationReached(iss, home, next->rise->time, next->summit.time, 20 * kDegree);
  EXPECT_GE(LookAt(iss, home, reached).elevation, 20 * kDegree);
  EXPECT_LT(LookAt(iss, home, reached.Plus(-0.01)).elevation, 20 * kDegree);
}

TEST(PublicPasses, PreparedOrbitsRiseAsTheRecordSearchDoes) {
  const std::vector<Orbit> catalog = Catalog();
  const Observer sphere = Observer::Spherical(52.2053, 0.1218);
  const std::int64_t start = 1516492800;
  for (std::size_t i = 0; i < catalog.size(); i += 97) {
    const Orbit& body = catalog[i];
    for (int aos : {1, 0}) {
      EXPECT_EQ(AOS_LOS(body, start, start + 86400, sphere, aos),
                AOS_LOS(body.record(), start, start + 86400, sphere.station.latitude,
                        sphere.station.longitude, aos))
          << body.id();
    }
  }
}

}  // namespace
}  // namespace tletrack

namespace tletrack {
namespace {

// Windows seen from two stations at once against a scan of every second of
// both stations' elevations, each worked out from first principles.
TEST(PublicPasses, MutualWindowsAgreeWithADenseScanOfBothStations) {
  const std::vector<Orbit> catalog = Catalog();
  struct Site {
    double lat, lon, height_km;
  } sites[] = {{52.2053, 0.1218, 0.020}, {48.8566, 2.3522, 0.035}};
  std::vector<Observer> observers;
  for (const Site& s : sites)
    observers.push_back(Observer::Geodetic(s.lat, s.lon, 1000 * s.height_km));
  const std::int64_t start = 1516492800;  // 2018-01-21T00:00:00Z
  const std::int64_t end = start + 86400;
  int compared = 0;
  for (const int id : {25544, 41568, 28654}) {
    const Orbit body = ById(catalog, id);
    for (const double min_deg : {0.0, 10.0}) {
      SCOPED_TRACE(std::to_string(id) + " above " + std::to_string(min_deg));
      struct Run {
        std::int64_t start, end;
        double best;
        std::int64_t best_at;
      };
      auto lowest_at = [&](Time t) {
        const ZvSatelliteData e = body.RecordAt(t);
        double lowest = 10;
        for (const Site& s : sites) {
          lowest = std::min(lowest, testing_support::IndependentLook(
                                        s.lat * kDegree, s.lon * kDegree, s.height_km, e)
                                        .elevation);
        }
        return lowest;
      };
      std::vector<Run> runs;
      // A day and a pass's length on, so that a window at the end is whole.
      for (std::int64_t t = start; t < end + 7200; ++t) {
        const double lowest = lowest_at(Time{t, 0.0});
        const bool up = lowest >= min_deg * kDegree;
        if (up && (runs.empty() || runs.back().end != t)) runs.push_back({t, t + 1, lowest, t});
        if (up) {
          runs.back().end = t + 1;
          if (lowest > runs.back().best) runs.back().best = lowest, runs.back().best_at = t;
        }
      }
      std::erase_if(runs, [&](const Run& r) { return r.start >= end; });
      const std::vector<MutualWindow> windows =
          MutualWindows(body, observers, Time{start, 0.0}, Time{end, 0.0}, min_deg * kDegree);
      // Every window is one of the scan's runs: its first second up and first
      // second down against the moments to a hundredth, the best of the
      // lowest that of a scan of hundredths about the run's best second.
      for (const MutualWindow& window : windows) {
        const auto run = std::find_if(runs.begin(), runs.end(), [&](const Run& r) {
          return std::fabs(window.start.InSeconds() - static_cast<double>(r.start)) <= 1.0 &&
                 std::fabs(window.end.InSeconds() - static_cast<double>(r.end)) <= 1.0;
        });
        ASSERT_NE(run, runs.end()) << "window at " << UtcText(window.start, 2);
        double finest = run->best;
        for (int k = -100; k <= 100; ++k) {
          finest = std::max(finest, lowest_at(Time{run->best_at, 0.0}.Plus(k * 0.01)));
        }
        EXPECT_NEAR(window.min_elevation, finest, 0.002 * kDegree);
        ++compared;
      }
      // And every run is found that climbs a degree above the minimum (the
      // pass search promises no lower pass).
      for (const Run& run : runs) {
        if (run.best < (min_deg + 1) * kDegree) continue;
        EXPECT_TRUE(std::any_of(windows.begin(), windows.end(),
                                [&](const MutualWindow& w) {
                                  return std::fabs(w.start.InSeconds() -
                                                   static_cast<double>(run.start)) <= 1.0;
                                }))
            << "missed the run from " << run.start;
      }
    }
  }
  EXPECT_GT(compared, 5);
}

}  // namespace
}  // namespace tletrack
