#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "sky/pseudo_satellite.h"
#include "sky/sun_position.h"
#include "support/pseudo_satellite_checks.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::kDegreesPerRadian;
using testing_support::RightAscensionDegrees;

ZvSatelliteData SunAt(std::int64_t time) {
  return testing_support::PseudoSatelliteAt(kSunId, time, sol);
}

TEST(SunPosition, MatchesTheWorkedValuesAtJ2000) {
  const std::int64_t time = 946728000;  // 2000-01-01 12:00 UTC
  EXPECT_EQ(sky::CenturiesSince1900(time), 1.0);
  const sky::SunPlace place = sky::SunPlaceAt(1.0);
  // theta_app is not reduced: 100 revolutions sit in front of 280.37186.
  EXPECT_NEAR(place.theta_app - 36000.0, 280.37186, 0.5e-5);
  EXPECT_NEAR(place.epsilon, 23.43781, 0.5e-5);
  EXPECT_NEAR(place.R, 0.983307, 0.5e-6);
  EXPECT_NEAR(RightAscensionDegrees(place.alpha), 281.28160, 0.5e-5);
  EXPECT_NEAR(place.delta * kDegreesPerRadian, -23.03256, 0.5e-5);

  // The position is printed to the kilometre and agrees to it.
  const ZvSatelliteData sun = SunAt(time);
  EXPECT_NEAR(sun.x, 26483802.0, 0.5);
  EXPECT_NEAR(sun.y, -132760315.0, 0.5);
  EXPECT_NEAR(sun.z, -57554566.0, 0.5);
}

TEST(SunPosition, MatchesTheWorkedValuesAtTheClockOrigin) {
  const sky::SunPlace place = sky::SunPlaceAt(sky::CenturiesSince1900(0));
  EXPECT_NEAR(place.theta_app - 25200.0, 280.15584, 0.5e-5);
  EXPECT_NEAR(RightAscensionDegrees(place.alpha), 281.04819, 0.5e-5);
  EXPECT_NEAR(place.delta * kDegreesPerRadian, -23.05690, 0.5e-5);
  EXPECT_NEAR(place.R, 0.983291, 0.5e-6);

  const ZvSatelliteData sun = SunAt(0);
  EXPECT_EQ(sun.year, 70.0);
  EXPECT_EQ(sun.NowDay, 0.0);
}

TEST(SunPosition, NearTheJuneSolsticeOf1995) {
  const ZvSatelliteData sun = SunAt(803347200);  // 1995-06-17 00:00 UTC
  EXPECT_EQ(sun.year, 95.0);
  EXPECT_EQ(sun.NowDay, 167.0);
  const double delta = std::atan2(sun.z, std::hypot(sun.x, sun.y));
  EXPECT_NEAR(delta * kDegreesPerRadian, 23.35647, 0.5e-5);
}

TEST(SunPosition, PositionLiesAtTheRadiusVector) {
  const std::int64_t time = 946728000;
  const ZvSatelliteData sun = SunAt(time);
  const double distance = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
  EXPECT_NEAR(distance, sky::SunPlaceAt(1.0).R * 149600000.0, 1e-6);
}

TEST(SunPosition, LabelsTheRecord) {
  testing_support::ExpectLabelled(SunAt(946728000), "Sun", 100.0, 0.5);
}

TEST(SunPosition, DependsOnTheClockTimeAlone) {
  testing_support::ExpectDependsOnTheClockTimeAlone(kSunId, 803347200, sol);
}

// The UTC year and day of the clock, the stamp that the Sun and the Moon
// share.
TEST(PseudoSatelliteDay, BreaksTheClockDownInUtc) {
  struct Case {
    std::int64_t time;
    std::int64_t years_since_1900;
    int day_of_year;
    double day_fraction;
  };
  const Case cases[] = {
      {0, 70, 0, 0.0},
      {951782400 + 43200, 100, 59, 0.5},  // 2000-02-29 12:00, a leap day
      {951868800, 100, 60, 0.0},          // 2000-03-01
      {4107542400, 200, 59, 0.0},         // 2100-03-01: 2100 is no leap year
      {1797897600, 126, 355, 0.0},        // 2026-12-22
      // Before 1970 the day still begins at midnight: floored, not truncated.
      {-1, 69, 364, 86399.0 / 86400.0},
      {-86400, 69, 364, 0.0},
      {-86401, 69, 363, 86399.0 / 86400.0},
      {-2208988800, 0, 0, 0.0},    // 1900-01-01
      {-2203912800, 0, 58, 0.75},  // 1900-02-28 18:00; 1900 has no leap day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const sky::UtcDay day = sky::UtcDayOf(c.time);
    EXPECT_EQ(day.years_since_1900, c.years_since_1900);
    EXPECT_EQ(day.day_of_year, c.day_of_year);
    EXPECT_DOUBLE_EQ(day.day_fraction, c.day_fraction);
  }
}

TEST(PseudoSatelliteDay, NowDayBeforeTheClockOriginStaysInItsDay) {
  const ZvSatelliteData sun = SunAt(-21600);  // 1969-12-31 18:00 UTC
  EXPECT_EQ(sun.year, 69.0);
  EXPECT_DOUBLE_EQ(sun.NowDay, 364.75);
}

}  // namespace
}  // namespace tletrack
