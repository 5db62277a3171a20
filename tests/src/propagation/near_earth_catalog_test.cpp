/*
 * Runs a real catalogue of element sets through the near-earth models by clock time. Each case
 * copies a parsed set, forces its tracker, converts a day offset from the epoch into TimeT and
 * lets Viewpoint evaluate it. Forcing the tracker has to follow KepParser, since the parsed value
 * tells near-earth sets from deep-space ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

std::vector<ZvSatelliteData> Catalog() {
  std::vector<ZvSatelliteData> sets;
  std::string reason;
  // A failed load is recorded but does not stop the caller, which then loops over whatever was
  // read.
  EXPECT_TRUE(LoadElementFile(TLETRACK_CATALOG, &sets, &reason)) << reason;
  for (ZvSatelliteData& r : sets) KepParser(&r);
  return sets;
}

// The clock time of the set's epoch plus `days`.
std::int64_t EpochPlus(const ZvSatelliteData& r, double days) {
  double nowpds50 = 0, kepspds50 = 0, kepsthetag = 0;
  thetag(0, static_cast<int>(r.year), r.KepDay, &nowpds50, &kepspds50, &kepsthetag);
  // Days become clock seconds: a day count of 7307 with days = 0.5 gives 1.5 * 86400 = 129600.
  // Rounding moves the time by at most half a second.
  return static_cast<std::int64_t>(std::llround((kepspds50 - 7306.0 + days) * 86400));
}

bool AllFiniteOrAllNaN(const ZvSatelliteData& r) {
  // One infinity, or a mix of NaN and finite values, clears both flags and fails.
  const double v[6] = {r.x, r.y, r.z, r.xdot, r.ydot, r.zdot};
  bool finite = true, nan = true;
  for (const double d : v) {
    finite = finite && std::isfinite(d);
    nan = nan && std::isnan(d);
  }
  return finite || nan;
}

TEST(NearEarthCatalog, RealSetsNearTheirEpochGiveAPosition) {
  const std::vector<ZvSatelliteData> sets = Catalog();
  ASSERT_EQ(sets.size(), 979u);
  int near_earth = 0;
  for (const ZvSatelliteData& set : sets) {
    if (set.tracker != kTrackerSgp4) continue;
    ++near_earth;
    for (const int tracker : {kTrackerSgp, kTrackerSgp4}) {
      for (const double days : {-1.0, 0.0, 0.5}) {
        ZvSatelliteData r = set;
        r.tracker = tracker;
        r.TimeT = EpochPlus(set, days);
        r.iflag = 1;
        Viewpoint(&r);
        ASSERT_EQ(StatusOf(r), EvaluationStatus::ok)
            << set.sat_id << " tracker " << tracker << " day " << days;
        EXPECT_LT(r.GeodeticAltitude, 40000.0) << set.sat_id;
        // Clock times are whole seconds.
        EXPECT_NEAR(r.DeltaT, days * 1440.0, 0.5 / 60 + 1e-6) << set.sat_id;
      }
    }
  }
  // Without this count, a catalogue with no set parsed as SGP4 would pass unchecked.
  EXPECT_GT(near_earth, 800);
}

TEST(NearEarthCatalog, EveryOutcomeIsAPositionOrAMark) {
  // Deep-space sets through the near-earth models and times far from the
  // epoch included: never a half-finite state.
  for (ZvSatelliteData set : Catalog()) {
    for (const int tracker : {kTrackerSgp, kTrackerSgp4}) {
      set.tracker = tracker;
      for (const double days : {-3650.0, 30.0, 365.0, 3650.0}) {
        ZvSatelliteData r = set;
        r.TimeT = EpochPlus(set, days);
        r.iflag = 1;
        Viewpoint(&r);
        ASSERT_TRUE(AllFiniteOrAllNaN(r))
            << set.sat_id << " tracker " << tracker << " day " << days;
        if (StatusOf(r) == EvaluationStatus::ok) {
          EXPECT_GT(r.alt, 6356.0) << set.sat_id;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tletrack
