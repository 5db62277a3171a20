#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "sky/pseudo_satellite.h"
#include "sky/sun_position.h"
#include "tletrack.h"

namespace tletrack {
namespace {

constexpr double kDegrees = 180.0 / 3.141592653589793;

// Right ascension as the almanacs print it, 0 to 360 degrees.
double RightAscensionDegrees(double alpha) {
  const double degrees = alpha * kDegrees;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

ZvSatelliteData SunAt(std::int64_t time) {
  ZvSatelliteData record{};
  record.sat_id = kSunId;
  record.TimeT = time;
  sol(&record);
  return record;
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
  EXPECT_NEAR(place.delta * kDegrees, -23.03256, 0.5e-5);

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
  EXPECT_NEAR(place.delta * kDegrees, -23.05690, 0.5e-5);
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
  EXPECT_NEAR(delta * kDegrees, 23.35647, 0.5e-5);
}

TEST(SunPosition, PositionLiesAtTheRadiusVector) {
  const std::int64_t time = 946728000;
  const ZvSatelliteData sun = SunAt(time);
  const double distance = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
  EXPECT_NEAR(distance, sky::SunPlaceAt(1.0).R * 149600000.0, 1e-6);
}

TEST(SunPosition, LabelsTheRecord) {
  const ZvSatelliteData sun = SunAt(946728000);
  EXPECT_STREQ(sun.name, "Sun");
  EXPECT_STREQ(sun.text[0], " Keplerian data not used");
  EXPECT_STREQ(sun.text[1], " Keplerian data not used");
  EXPECT_EQ(sun.year, 100.0);
  EXPECT_EQ(sun.NowDay, 0.5);
}

TEST(SunPosition, DependsOnTheClockTimeAlone) {
  ZvSatelliteData clean{};
  clean.sat_id = kSunId;
  clean.TimeT = 803347200;
  ZvSatelliteData used;
  std::memset(&used, 0x5a, sizeof used);
  used.sat_id = kSunId;
  used.TimeT = clean.TimeT;
  const ZvSatelliteData before = used;
  sol(&clean);
  sol(&used);
  sol(&clean);  // a second call on the same record changes nothing

  EXPECT_STREQ(used.name, clean.name);
  EXPECT_STREQ(used.text[0], clean.text[0]);
  EXPECT_STREQ(used.text[1], clean.text[1]);
  const double ZvSatelliteData::*written[] = {
      &ZvSatelliteData::x,           &ZvSatelliteData::y,   &ZvSatelliteData::z,
      &ZvSatelliteData::year,        &ZvSatelliteData::NowDay,
      &ZvSatelliteData::meridian,    &ZvSatelliteData::lat, &ZvSatelliteData::lon,
      &ZvSatelliteData::alt,         &ZvSatelliteData::GeodeticLat,
      &ZvSatelliteData::GeodeticAltitude};
  for (const auto field : written) EXPECT_EQ(used.*field, clean.*field);
  // Velocity, model time and flags are not the Sun's business.
  EXPECT_EQ(std::memcmp(&used.xdot, &before.xdot, 3 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&used.DeltaT, &before.DeltaT, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&used.ds50, &before.ds50, sizeof(double)), 0);
  EXPECT_EQ(used.iflag, before.iflag);
  EXPECT_EQ(used.tracker, before.tracker);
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
      {-2208988800, 0, 0, 0.0},        // 1900-01-01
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
