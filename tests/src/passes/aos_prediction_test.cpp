/*
 * Checks the search for the next rise or set of an object over a station, along with the step
 * length and the horizon condition. The satellite tests use an object fixed in inertial space, so
 * the Earth's rotation alone makes it rise and set, and a second-by-second scan of the sidereal
 * angle gives the expected moment independently of AOS_LOS. The Sun and Moon tests use geometry or
 * probe the elevation around the result. The last argument of AOS_LOS is 1 for a rise and 0 for a
 * set, and a result of 0 means that none was found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "passes/aos_prediction.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using passes::Crossing;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadians = 3.141592653589793 / 180.0;
constexpr double kEarthRadius = 6378.135;
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kStart = 1797897600;  // 2026-12-22 00:00 UTC

// Converts to radians per minute, the unit of xno: 15 revolutions a day become 15 * 2 pi / 1440 =
// 0.06545.
double RevolutionsPerDay(double revs) { return revs * kTwoPi / 1440.0; }

// An object that stays at one inertial point: a tracker code outside 0-4
// runs no model, so only the Earth turns under it. It rises and sets once a
// sidereal day, at moments that the sidereal angle alone fixes.
constexpr double kFixedRadius = 7000.0;
ZvSatelliteData FixedInSpace(double x = kFixedRadius, double y = 0.0, double z = 0.0) {
  ZvSatelliteData record{};
  record.sat_id = 90001;
  record.tracker = 7;
  // The mean motion moves nothing here, but the step length depends on it, and a zero would end
  // the search with 0.
  record.xno = RevolutionsPerDay(15.0);
  record.x = x;
  record.y = y;
  record.z = z;
  return record;
}

// From a station on the equator at longitude 0 the object on the x axis is
// up while r cos(hour angle) >= earth radius; the hour angle is minus the
// sidereal angle.
bool FixedObjectIsUp(std::int64_t time) {
  double now = 0, epoch = 0, epoch_angle = 0;
  const double theta = thetag(time, 0, 0.0, &now, &epoch, &epoch_angle);
  // As 6378.135 / 7000 = 0.911, the object is up within about 24.3 degrees of the meridian, so a
  // pass lasts about 3 h 14 min.
  return kFixedRadius * std::cos(theta) >= kEarthRadius;
}

// Walks one second at a time and returns the start itself if the state already matches. The loop
// has no limit; it relies on the Earth's turn to bring both states within a sidereal day.
std::int64_t FirstSecondWhere(bool up, std::int64_t from) {
  std::int64_t t = from;
  while (FixedObjectIsUp(t) != up) ++t;
  return t;
}

ZvSatelliteData EvaluatedAt(ZvSatelliteData record, std::int64_t time) {
  record.TimeT = time;
  record.iflag = 1;
  Viewpoint(&record);
  return record;
}

double ElevationAt(const ZvSatelliteData& record, std::int64_t time, double lat, double lon) {
  double az = 0, el = 0, range = 0;
  SatelliteObservation(EvaluatedAt(record, time), lat, lon, &az, &el, &range);
  return el;
}

TEST(AosStep, FollowsHeightAndMeanMotion) {
  struct Case {
    int sat_id;
    double height;  // km
    double revs_per_day;
    std::int64_t step;  // s
  };
  const Case cases[] = {
      {25544, 500.0, 15.0, 191},
      {25544, 800.0, 14.2, 216},
      // The Sun and the Moon take one turn a day, whatever xno holds.
      {kSunId, 1.47e8, 15.0, 14566},
      {kMoonId, 390000.0, 0.0, 14031},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ZvSatelliteData state{};
    state.sat_id = c.sat_id;
    state.GeodeticAltitude = c.height;
    state.xno = RevolutionsPerDay(c.revs_per_day);
    EXPECT_EQ(passes::AosStep(state), c.step);
  }
}

TEST(AosStep, NeverFallsBelowOneSecond) {
  ZvSatelliteData state{};
  state.sat_id = 1;
  // One millimetre is still a usable height, but the step it leads to is under a second. A result
  // of 0 would mean no step, so 1 is the least.
  state.GeodeticAltitude = 1e-6;
  state.xno = RevolutionsPerDay(16.0);
  EXPECT_EQ(passes::AosStep(state), 1);
}

TEST(AosStep, GivesNoStepForUnusableStates) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int sat_id;
    double height;
    double xno;
  };
  // A mean motion of 1e-300 is positive, yet one turn would take about 6e300 minutes, far beyond a
  // 64-bit count of seconds, so it is refused like a zero.
  const Case cases[] = {
      {"on the surface", 1, 0.0, 0.06},
      {"under the surface", 1, -10.0, 0.06},
      {"Sun under the surface", kSunId, -1.0, 0.0},
      {"no mean motion", 1, 500.0, 0.0},
      {"negative mean motion", 1, 500.0, -0.06},
      {"height not a number", 1, kNaN, 0.06},
      {"mean motion not a number", 1, 500.0, kNaN},
      {"infinite height", 1, kInf, 0.06},
      {"vanishing mean motion", 1, 500.0, 1e-300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZvSatelliteData state{};
    state.sat_id = c.sat_id;
    state.GeodeticAltitude = c.height;
    state.xno = c.xno;
    EXPECT_EQ(passes::AosStep(state), 0);
  }
}

TEST(AosCondition, ZeroElevationCountsAsUp) {
  // Rise means el >= 0 and set means el < 0, exact opposites with no tolerance; -0.0 compares
  // equal to 0.0 and so counts as up.
  EXPECT_TRUE(passes::MeetsCrossingCondition(0.0, Crossing::rise));
  EXPECT_TRUE(passes::MeetsCrossingCondition(-0.0, Crossing::rise));
  EXPECT_TRUE(passes::MeetsCrossingCondition(1e-12, Crossing::rise));
  EXPECT_FALSE(passes::MeetsCrossingCondition(-1e-300, Crossing::rise));
  EXPECT_FALSE(passes::MeetsCrossingCondition(0.0, Crossing::set));
  EXPECT_TRUE(passes::MeetsCrossingCondition(-1e-300, Crossing::set));
}

TEST(AosLos, FindsTheRiseOfAnObjectFixedInSpace) {
  ASSERT_FALSE(FixedObjectIsUp(kStart));
  const std::int64_t rise = FirstSecondWhere(true, kStart);
  const std::int64_t aos = AOS_LOS(FixedInSpace(), kStart, kStart + kDay, 0.0, 0.0, 1);
  EXPECT_LE(std::llabs(aos - rise), 1) << "aos " << aos << " rise " << rise;
}

TEST(AosLos, LossOfSignalFromBelowPassesOverTheNextPass) {
  const std::int64_t rise = FirstSecondWhere(true, kStart);
  const std::int64_t set = FirstSecondWhere(false, rise);
  // Being below the horizon at the start is not a set: the object has to come up first, and then
  // its way down is reported.
  const std::int64_t los = AOS_LOS(FixedInSpace(), kStart, kStart + kDay, 0.0, 0.0, 0);
  EXPECT_LE(std::llabs(los - set), 1) << "los " << los << " set " << set;
}

TEST(AosLos, ObjectUpAtTheStartGivesTheEndOfItsPassOrTheNextRise) {
  const std::int64_t rise = FirstSecondWhere(true, kStart);
  const std::int64_t set = FirstSecondWhere(false, rise);
  const std::int64_t next_rise = FirstSecondWhere(true, set);
  const std::int64_t inside = rise + (set - rise) / 2;
  ASSERT_TRUE(FixedObjectIsUp(inside));

  const std::int64_t los = AOS_LOS(FixedInSpace(), inside, inside + kDay, 0.0, 0.0, 0);
  EXPECT_LE(std::llabs(los - set), 1) << "los " << los << " set " << set;
  const std::int64_t aos = AOS_LOS(FixedInSpace(), inside, inside + 2 * kDay, 0.0, 0.0, 1);
  EXPECT_LE(std::llabs(aos - next_rise), 1) << "aos " << aos << " next rise " << next_rise;
}

TEST(AosLos, NoCrossingInTheWindowGivesZero) {
  const std::int64_t rise = FirstSecondWhere(true, kStart);
  EXPECT_EQ(AOS_LOS(FixedInSpace(), kStart, rise - 1000, 0.0, 0.0, 1), 0);
  // From 80 degrees north an equatorial object at 7000 km never rises.
  EXPECT_EQ(AOS_LOS(FixedInSpace(), kStart, kStart + 2 * kDay, 80.0 * kRadians, 0.0, 1), 0);
  // An empty or reversed window scans nothing.
  EXPECT_EQ(AOS_LOS(FixedInSpace(), rise - 10, rise - 10, 0.0, 0.0, 1), 0);
  EXPECT_EQ(AOS_LOS(FixedInSpace(), kStart, kStart - kDay, 0.0, 0.0, 1), 0);
}

TEST(AosLos, CrossingAtTheLastSampleGivesZero) {
  // AosStep reads GeodeticAltitude, which is still 0 in a new record and would give step 0, so the
  // record is evaluated first.
  const ZvSatelliteData start = EvaluatedAt(FixedInSpace(), kStart);
  const std::int64_t step = passes::AosStep(start);
  ASSERT_GT(step, 1);
  int k = 1;
  while (ElevationAt(FixedInSpace(), kStart + k * step, 0.0, 0.0) < 0) ++k;
  // The scan sees the rise at sample k; the window must hold one more step.
  const std::int64_t end = kStart + (k + 1) * step;
  EXPECT_EQ(AOS_LOS(FixedInSpace(), kStart, end, 0.0, 0.0, 1), 0);
  // The limit is strict. Were step 200 and k 3, a window ending at kStart + 800 would give 0, and
  // one ending at kStart + 801 a rise after 400 and no later than 600.
  const std::int64_t aos = AOS_LOS(FixedInSpace(), kStart, end + 1, 0.0, 0.0, 1);
  EXPECT_GT(aos, kStart + (k - 1) * step);
  EXPECT_LE(aos, kStart + k * step);
}

TEST(AosLos, LeavesTheCallersRecordAlone) {
  ZvSatelliteData record = FixedInSpace();
  record.TimeT = 12345;
  record.iflag = 0;
  const ZvSatelliteData before = record;
  const std::int64_t aos = AOS_LOS(record, kStart, kStart + kDay, 0.0, 0.0, 1);
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

  // Neither the caller's time nor its flag reach the search.
  ZvSatelliteData other = FixedInSpace();
  other.TimeT = kStart + 5000;
  other.iflag = 1;
  // Taken as it stands, a height of -50 would give no step and a result of 0; the equal result
  // shows that the height is recomputed at the start time.
  other.GeodeticAltitude = -50.0;
  EXPECT_EQ(AOS_LOS(other, kStart, kStart + kDay, 0.0, 0.0, 1), aos);
}

TEST(AosLos, UnusableStartGivesZero) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    ZvSatelliteData record;
  };
  ZvSatelliteData no_motion = FixedInSpace();
  no_motion.xno = 0.0;
  ZvSatelliteData backwards = FixedInSpace();
  backwards.xno = -0.06;
  // A radius of 6000 km gives a negative height and NaN coordinates a NaN height. The two xno
  // cases keep a good position, so only the mean motion stops them.
  const Case cases[] = {
      {"under the surface", FixedInSpace(6000.0)},
      {"at the centre", FixedInSpace(0.0)},
      {"no mean motion", no_motion},
      {"negative mean motion", backwards},
      {"position not a number", FixedInSpace(kNaN, kNaN, kNaN)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int flag : {0, 1}) {
      EXPECT_EQ(AOS_LOS(c.record, kStart, kStart + 2 * kDay, 0.0, 0.0, flag), 0);
    }
  }
}

TEST(AosLos, MidnightSunNeverSetsAndPolarNightSunNeverRises) {
  ZvSatelliteData sun{};
  sun.sat_id = kSunId;
  // In mid-June the Sun stands about 23 degrees north, so at latitude 85 its lowest elevation is
  // about 23 - 5 = 18 degrees, and at -85 its highest is about -18.
  const std::int64_t june = 803347200;  // 1995-06-17 00:00 UTC
  EXPECT_EQ(AOS_LOS(sun, june, june + kDay, 85.0 * kRadians, 0.0, 0), 0);
  EXPECT_EQ(AOS_LOS(sun, june, june + kDay, 85.0 * kRadians, 0.0, 1), 0);
  EXPECT_EQ(AOS_LOS(sun, june, june + kDay, -85.0 * kRadians, 0.0, 1), 0);
}

TEST(AosLos, FindsMoonriseAndSunset) {
  const double lat = 52.2053 * kRadians, lon = 0.1218 * kRadians;
  for (const int id : {kSunId, kMoonId}) {
    SCOPED_TRACE(id);
    ZvSatelliteData body{};
    body.sat_id = id;
    for (const int flag : {1, 0}) {
      // The window is two days because the Moon rises about 50 minutes later each day, so a single
      // day can pass without a moonrise.
      const std::int64_t t = AOS_LOS(body, kStart, kStart + 2 * kDay, lat, lon, flag);
      ASSERT_GT(t, kStart);
      // Within a minute of the true crossing: below on one side, up on the other.
      const double before = ElevationAt(body, t - 60, lat, lon);
      const double after = ElevationAt(body, t + 60, lat, lon);
      if (flag == 1) {
        EXPECT_LT(before, 0.0);
        EXPECT_GE(after, 0.0);
      } else {
        EXPECT_GE(before, 0.0);
        EXPECT_LT(after, 0.0);
      }
    }
  }
}

}  // namespace
}  // namespace tletrack
