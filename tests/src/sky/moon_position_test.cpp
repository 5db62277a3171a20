/*
 * Checks the Moon's place at two levels: sky::MoonPlaceAt, which gives ecliptic and equatorial
 * coordinates for a time in centuries since 1900, and luna, which fills a satellite record from a
 * clock time. Worked values pin both at J2000 and the series at the clock origin; the remaining
 * tests tie the record to the series, undo the rotation between the two frames, and check the
 * labels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "sky/moon_position.h"
#include "sky/pseudo_satellite.h"
#include "support/pseudo_satellite_checks.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::kDegreesPerRadian;
using testing_support::RightAscensionDegrees;

ZvSatelliteData MoonAt(std::int64_t time) {
  return testing_support::PseudoSatelliteAt(kMoonId, time, luna);
}

TEST(MoonPosition, MatchesTheWorkedValuesAtJ2000) {
  const sky::MoonPlace place = sky::MoonPlaceAt(sky::CenturiesSince1900(946728000));
  EXPECT_NEAR(place.LP, 218.32141, 0.5e-5);
  EXPECT_NEAR(place.lambda, 223.31771, 0.5e-5);
  EXPECT_NEAR(place.beta, 5.17129, 0.5e-5);
  EXPECT_NEAR(place.paralax, 0.908125, 0.5e-6);
  // The distance agrees with the parallax: 6378.135 / sin(0.908125 degrees) is about 402,429 km.
  EXPECT_NEAR(place.alt, 402428.5, 0.05);
  // alpha is an atan2 angle and is negative here, about -137.55 degrees; the helper adds a turn to
  // give 222.45.
  EXPECT_NEAR(RightAscensionDegrees(place.alpha), 222.44625, 0.5e-5);
  EXPECT_NEAR(place.delta * kDegreesPerRadian, -10.89943, 0.5e-5);

  const ZvSatelliteData moon = MoonAt(946728000);
  EXPECT_NEAR(moon.x, -291599.5, 0.05);
  EXPECT_NEAR(moon.y, -266698.8, 0.05);
  EXPECT_NEAR(moon.z, -76093.5, 0.05);
}

TEST(MoonPosition, MatchesTheWorkedValuesAtTheClockOrigin) {
  const sky::MoonPlace place = sky::MoonPlaceAt(sky::CenturiesSince1900(0));
  EXPECT_NEAR(place.lambda, 190.69296, 0.5e-5);
  EXPECT_NEAR(place.beta, -2.28836, 0.5e-5);
  EXPECT_NEAR(place.alt, 392026.7, 0.05);
  EXPECT_NEAR(RightAscensionDegrees(place.alpha), 188.92635, 0.5e-5);
  EXPECT_NEAR(place.delta * kDegreesPerRadian, -6.33728, 0.5e-5);

  const ZvSatelliteData moon = MoonAt(0);
  EXPECT_EQ(moon.year, 70.0);
  EXPECT_EQ(moon.NowDay, 0.0);
}

TEST(MoonPosition, PositionFollowsTheSeriesPlace) {
  const ZvSatelliteData moon = MoonAt(946728000);
  // The clock time above lies exactly 36525 days after the series' origin, so T is 1.0 and both
  // calls describe the same instant.
  const sky::MoonPlace place = sky::MoonPlaceAt(1.0);
  EXPECT_NEAR(std::sqrt(moon.x * moon.x + moon.y * moon.y + moon.z * moon.z), place.alt, 1e-6);
  EXPECT_DOUBLE_EQ(std::atan2(moon.y, moon.x), place.alpha);
  EXPECT_DOUBLE_EQ(std::atan2(moon.z, std::hypot(moon.x, moon.y)), place.delta);
}

TEST(MoonPosition, RotatesWithTheFixedObliquity) {
  // The equatorial place must be the ecliptic one turned by 23.4392911
  // degrees, whatever the date: going back with that angle gives the
  // series' longitude and latitude again, far from J2000 too.
  constexpr double kEpsilon = 0.4090928040284034;
  // The dates are 1970, 2000 and 2030. An obliquity that changed with the date would be off by
  // roughly 0.004 degrees at the outer two, far beyond the 1e-9 allowed.
  for (const double T : {0.7, 1.0, 1.3}) {
    SCOPED_TRACE(T);
    const sky::MoonPlace place = sky::MoonPlaceAt(T);
    const double x = std::cos(place.delta) * std::cos(place.alpha);
    const double y = std::cos(place.delta) * std::sin(place.alpha);
    const double z = std::sin(place.delta);
    // Turns the unit vector back about the x axis, which both frames share, so x needs no change.
    const double ye = y * std::cos(kEpsilon) + z * std::sin(kEpsilon);
    const double ze = -y * std::sin(kEpsilon) + z * std::cos(kEpsilon);
    double lambda = std::atan2(ye, x) * kDegreesPerRadian;
    if (lambda < 0) lambda += 360.0;
    // atan2 gives -180 to 180 degrees while the series' longitude may lie outside one turn, so
    // both are brought into 0 to 360 before they are compared.
    double expected = std::fmod(place.lambda, 360.0);
    if (expected < 0) expected += 360.0;
    EXPECT_NEAR(lambda, expected, 1e-9);
    EXPECT_NEAR(std::asin(ze) * kDegreesPerRadian, place.beta, 1e-9);
  }
}

// The year has two digits and days count from 0 on 1 January, so the 168th day is stored as 167,
// just as the clock origin gives 70 and 0.
TEST(MoonPosition, LabelsTheRecord) {
  // 1995-06-17 00:00 UTC, the 168th day.
  testing_support::ExpectLabelled(MoonAt(803347200), "Moon", 95.0, 167.0);
}

TEST(MoonPosition, DependsOnTheClockTimeAlone) {
  testing_support::ExpectDependsOnTheClockTimeAlone(kMoonId, 803347200, luna);
}

}  // namespace
}  // namespace tletrack
