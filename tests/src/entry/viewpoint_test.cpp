/*
 * Checks that Viewpoint turns a record's clock time into minutes from its epoch, runs the orbit
 * model the record selects and fills in the point below the satellite. The tests hand a record,
 * usually from EpochRecord, to Evaluated, which sets TimeT and iflag before the call and returns
 * the changed copy. Expected values come from known calendar moments, direct model runs or plain
 * geometry. Records travel by value, so one input can serve several evaluations.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::Elements;
using testing_support::RecordOf;

constexpr std::int64_t k1995Jan1Noon = 788961600;

ZvSatelliteData EpochRecord(double year, double day, int tracker = kTrackerSgp4) {
  ZvSatelliteData r = RecordOf(Elements{});
  r.year = year;
  r.KepDay = day;
  r.tracker = tracker;
  return r;
}

ZvSatelliteData Evaluated(ZvSatelliteData r, std::int64_t time) {
  r.TimeT = time;
  r.iflag = 1;
  Viewpoint(&r);
  return r;
}

TEST(Viewpoint, MinutesSinceTheEpoch) {
  struct Case {
    std::int64_t time;
    double delta_t;
  };
  const Case cases[] = {
      {k1995Jan1Noon, 0.0},
      {k1995Jan1Noon + 3600, 60.0},
      {k1995Jan1Noon - 86400, -1440.0},
  };
  // Days count from 1.0 at midnight on 1 January, so day 1.5 is noon and this epoch equals
  // k1995Jan1Noon.
  const ZvSatelliteData set = EpochRecord(95.0, 1.5);
  for (const Case& c : cases) {
    // Day counts near 16437 carry minutes to about 1e-8.
    EXPECT_NEAR(Evaluated(set, c.time).DeltaT, c.delta_t, 1e-6) << c.time;
  }
}

TEST(Viewpoint, EpochYearsFrom2000OnCountFrom1900) {
  // 2018-01-01 00:00 UTC is day 1.0 of year 118.
  EXPECT_EQ(Evaluated(EpochRecord(118.0, 1.0), 1514764800).DeltaT, 0.0);
  // 2000-03-01 00:00 UTC is day 61.0 of the leap year 100.
  EXPECT_EQ(Evaluated(EpochRecord(100.0, 61.0), 951868800).DeltaT, 0.0);
}

TEST(Viewpoint, NowDayFollowsTheEpochYearsCountOfDays) {
  // Not a multiple of 4: the day of the year itself.
  EXPECT_DOUBLE_EQ(Evaluated(EpochRecord(95.0, 1.5), k1995Jan1Noon).NowDay, 1.5);
  // A multiple of 4: one less. 1996-02-29 06:00 UTC is day 60.25.
  EXPECT_DOUBLE_EQ(Evaluated(EpochRecord(96.0, 60.25), 825573600).NowDay, 59.25);
}

TEST(Viewpoint, StoresTheDayCountOfTheClockTime) {
  const ZvSatelliteData r = Evaluated(EpochRecord(95.0, 1.5), k1995Jan1Noon);
  // 45 years of 365 days plus 11 leap days make 16436; adding day 1.5 gives 16437.5, so 1950-01-01
  // 00:00 counts as 1.0.
  EXPECT_DOUBLE_EQ(r.ds50, 16437.5);
}

TEST(Viewpoint, RunsTheTrackerTheRecordNames) {
  for (const int tracker : {kTrackerSgp, kTrackerSgp4}) {
    SCOPED_TRACE(tracker);
    const ZvSatelliteData r = Evaluated(EpochRecord(95.0, 1.5, tracker), k1995Jan1Noon + 600);
    ZvSatelliteData direct = EpochRecord(95.0, 1.5, tracker);
    EXPECT_NEAR(r.DeltaT, 10.0, 1e-6);
    // The direct run takes the DeltaT that Viewpoint computed, not a literal 10.0, because
    // rounding in the day count can shift it and both states must belong to the same time.
    direct.DeltaT = r.DeltaT;
    (tracker == kTrackerSgp ? sgp : sgp4)(&direct);
    EXPECT_TRUE(testing_support::SameState(r, direct));
    EXPECT_EQ(r.iflag, 0);
  }
  // The two models differ, so the dispatch is not a coincidence.
  const ZvSatelliteData by_sgp =
      Evaluated(EpochRecord(95.0, 1.5, kTrackerSgp), k1995Jan1Noon + 600);
  const ZvSatelliteData by_sgp4 =
      Evaluated(EpochRecord(95.0, 1.5, kTrackerSgp4), k1995Jan1Noon + 600);
  EXPECT_FALSE(testing_support::SameState(by_sgp, by_sgp4));
}

TEST(Viewpoint, UnknownTrackerKeepsThePositionAndRecomputesTheSubPoint) {
  ZvSatelliteData r = EpochRecord(95.0, 1.5, 7);
  r.x = 7000.0;
  r.y = 0.0;
  r.z = 0.0;
  r.xdot = 1.0;
  // Stale values show that these fields are rewritten: z = 0 gives latitude 0, the radius gives
  // alt 7000, and taking off the equatorial radius leaves 621.865 km.
  r.lat = 1.0;
  r.alt = 1.0;
  r.GeodeticAltitude = -5.0;
  const ZvSatelliteData out = Evaluated(r, k1995Jan1Noon);
  EXPECT_EQ(out.x, 7000.0);
  EXPECT_EQ(out.y, 0.0);
  EXPECT_EQ(out.xdot, 1.0);
  EXPECT_EQ(out.iflag, 0);
  EXPECT_EQ(out.lat, 0.0);
  EXPECT_EQ(out.alt, 7000.0);
  EXPECT_NEAR(out.GeodeticAltitude, 7000.0 - 6378.135, 1e-9);
}

TEST(Viewpoint, FillsTheSubSatellitePointOfTheNewPosition) {
  const ZvSatelliteData r = Evaluated(testing_support::ReferenceSet("TEST SAT SGP4"), 339000000);
  EXPECT_DOUBLE_EQ(r.alt, testing_support::Radius(r));
  EXPECT_GT(r.GeodeticAltitude, 100.0);
  EXPECT_LT(r.GeodeticAltitude, 700.0);
  EXPECT_NEAR(r.lat, std::atan2(r.z, std::hypot(r.x, r.y)), 1e-12);
}

TEST(Viewpoint, SunRecordKeepsItsFlagAndModelTime) {
  ZvSatelliteData sun{};
  sun.sat_id = kSunId;
  sun.DeltaT = 12.5;
  sun.ds50 = 3.0;
  const ZvSatelliteData out = Evaluated(sun, k1995Jan1Noon);
  // A Sun record keeps its flag at 1, so a cleared iflag can't serve as the sign that it was
  // evaluated.
  EXPECT_EQ(out.iflag, 1);
  EXPECT_EQ(out.DeltaT, 12.5);
  EXPECT_EQ(out.ds50, 3.0);
}

}  // namespace
}  // namespace tletrack
