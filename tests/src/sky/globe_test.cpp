/*
 * Checks how globe turns an inertial position and a time into latitude, longitude, geocentric
 * distance and geodetic height. Most tests go through AtPosition, which runs globe on a fresh
 * record; others call sky::GeodeticOf directly to see the number of passes its iteration took, or
 * sky::NormalisedLongitude for the wrap. Expected longitudes are built on the sidereal angle from
 * thetag, so they hold whatever that angle is at the chosen time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sky/globe.h"
#include "tletrack.h"

namespace tletrack {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = kPi / 180.0;
constexpr std::int64_t kSomeTime = 788918400;  // 1995-01-01 00:00 UTC

ZvSatelliteData AtPosition(double x, double y, double z, std::int64_t time = kSomeTime) {
  ZvSatelliteData r{};
  r.TimeT = time;
  r.x = x;
  r.y = y;
  r.z = z;
  globe(&r);
  return r;
}

// Gives the sidereal angle in radians straight from thetag and discards its three other outputs.
// Tests compare it with the record's meridian for exact equality, so globe must arrive at the very
// same value.
double Meridian(std::int64_t time) {
  double a = 0, b = 0, c = 0;
  return thetag(time, 0, 0.0, &a, &b, &c);
}

TEST(Globe, StateOnTheEquator) {
  const ZvSatelliteData r = AtPosition(0.0, 7000.0, 0.0);
  EXPECT_EQ(r.lat, 0.0);
  EXPECT_EQ(r.GeodeticLat, 0.0);
  // alt is the distance from the Earth's centre, not a height; the height above the ellipsoid is
  // GeodeticAltitude.
  EXPECT_EQ(r.alt, 7000.0);
  EXPECT_NEAR(r.GeodeticAltitude, 7000.0 - 6378.135, 1e-9);
  // On the equator the geodetic and geocentric latitudes are the same, so the first pass changes
  // nothing and the iteration ends.
  EXPECT_EQ(sky::GeodeticOf(0.0, 7000.0).passes, 1);
}

TEST(Globe, StateOnThePolarAxis) {
  const ZvSatelliteData r = AtPosition(0.0, 0.0, 7000.0);
  EXPECT_DOUBLE_EQ(r.lat, kPi / 2);
  EXPECT_DOUBLE_EQ(r.GeodeticLat, kPi / 2);
  // Over the pole the polar radius counts, not the equatorial one: 7000 - 6356.7534 = 643.2466 km.
  EXPECT_NEAR(r.GeodeticAltitude, 643.2466, 0.00005);
}

TEST(Globe, WorkedMidLatitudeState) {
  const ZvSatelliteData r = AtPosition(4000.0, 3000.0, 5000.0);
  // The distance from the axis is hypot(4000, 3000) = 5000, equal to z, so the geocentric latitude
  // is 45 degrees and the distance 5000 * sqrt(2). Flattening adds about 0.173 degrees to the
  // geodetic latitude.
  EXPECT_NEAR(r.lat, kPi / 4, 1e-15);
  EXPECT_NEAR(r.alt, 7071.0678, 0.00005);
  EXPECT_NEAR(r.GeodeticLat / kDegree, 45.17325, 0.000005);
  EXPECT_NEAR(r.GeodeticAltitude, 703.6470, 0.00005);
  EXPECT_EQ(sky::GeodeticOf(r.lat, r.alt).passes, 3);
}

TEST(Globe, LongitudeIsRightAscensionLessSiderealAngle) {
  struct Case {
    double difference_deg;
    double lon;
  };
  const Case cases[] = {{0.0, 0.0}, {-90.0, -kPi / 2}, {-270.0, kPi / 2}, {45.0, kPi / 4}};
  const double m = Meridian(kSomeTime);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difference_deg);
    // Placing the state at a chosen angle from the meridian makes that angle the longitude before
    // wrapping; -270 degrees has to come out as +90.
    const double ra = m + c.difference_deg * kDegree;
    const ZvSatelliteData r = AtPosition(7000.0 * std::cos(ra), 7000.0 * std::sin(ra), 0.0);
    EXPECT_NEAR(r.lon, c.lon, 1e-12);
    EXPECT_EQ(r.meridian, m);
  }
}

TEST(Globe, LongitudeWrapKeepsBothEnds) {
  struct Case {
    double in, out;
  };
  // Both -180 and 180 stay as they are, so neither end is folded onto the other. Values outside
  // move by one turn: 190 - 360 = -170 and -539 + 360 = -179.
  const Case cases[] = {{-180.0, -180.0}, {180.0, 180.0},  {-90.0, -90.0}, {-270.0, 90.0},
                        {190.0, -170.0},  {-190.0, 170.0}, {359.0, -1.0},  {-539.0, -179.0}};
  for (const Case& c : cases) EXPECT_EQ(sky::NormalisedLongitude(c.in), c.out) << c.in;
  EXPECT_EQ(-180.0 * kPi / 180.0, -kPi);  // so lon reaches -pi and +pi exactly
}

TEST(Globe, MeridianDependsOnTheTimeAlone) {
  const ZvSatelliteData a = AtPosition(7000.0, 0.0, 0.0, 1000000000);
  const ZvSatelliteData b = AtPosition(-100.0, 42000.0, 3000.0, 1000000000);
  EXPECT_EQ(a.meridian, b.meridian);
  EXPECT_EQ(a.meridian, Meridian(1000000000));
  EXPECT_NE(a.meridian, AtPosition(7000.0, 0.0, 0.0, 1000000060).meridian);
}

TEST(Globe, LeavesTheRecordsDayCountAlone) {
  ZvSatelliteData r{};
  r.TimeT = kSomeTime;
  r.x = 7000.0;
  r.ds50 = 123.25;
  globe(&r);
  EXPECT_EQ(r.ds50, 123.25);
}

TEST(Globe, GeodeticHeightLiesAlongTheEllipsoidNormal) {
  // The foot point plus the height along its normal gives back the state.
  const double f = sky::kFlattening;
  const double esq = 2 * f - f * f;
  for (const double r : {6400.0, 6778.0, 8000.0, 26560.0, 42164.0, 400000.0, 1.496e8}) {
    for (double lat_deg = -89.5; lat_deg <= 89.5; lat_deg += 7.3) {
      const double lat = lat_deg * kDegree;
      const sky::GeodeticPoint p = sky::GeodeticOf(lat, r);
      ASSERT_LE(p.passes, sky::kGeodeticPassLimit);
      const double s = std::sin(p.latitude);
      // Radius of curvature in the prime vertical. The distance from the axis uses it in full, z
      // uses it times 1 - esq, and the height is added to both along the normal.
      const double n = 6378.135 / std::sqrt(1 - esq * s * s);
      const double rho = (n + p.height) * std::cos(p.latitude);
      const double z = (n * (1 - esq) + p.height) * s;
      // The tolerance is 1e-6 km up to 10,000 km and then grows with distance, to about 0.015 km
      // at 1.496e8, because rounding errors scale with the size of the coordinates.
      EXPECT_NEAR(rho, r * std::cos(lat), 1e-6 * std::max(1.0, r / 1e4)) << r << " " << lat_deg;
      EXPECT_NEAR(z, r * std::sin(lat), 1e-6 * std::max(1.0, r / 1e4)) << r << " " << lat_deg;
    }
  }
}

TEST(Globe, EveryStateEndsWithinThePassLimitAndUnderTheSurfaceWhenInside) {
  const double polar_radius = 6356.7534;
  // Steps are fine below 200 km, since close to the centre the direction of the normal is poorly
  // determined and the iteration has the most trouble settling.
  for (double r = 0.0; r < 6300.0; r += r < 200.0 ? 0.7 : 37.0) {
    for (double lat_deg = -90.0; lat_deg <= 90.0; lat_deg += 1.3) {
      const sky::GeodeticPoint p = sky::GeodeticOf(lat_deg * kDegree, r);
      ASSERT_LE(p.passes, sky::kGeodeticPassLimit);
      ASSERT_LT(p.height, r - polar_radius + 1.0) << r << " " << lat_deg;
    }
  }
}

TEST(Globe, EarthsCentreIsDeepUnderTheSurface) {
  const ZvSatelliteData r = AtPosition(0.0, 0.0, 0.0);
  EXPECT_EQ(r.alt, 0.0);
  EXPECT_EQ(r.lat, 0.0);
  // The latitude is 0 at the centre, so the equatorial radius is what gets subtracted.
  EXPECT_DOUBLE_EQ(r.GeodeticAltitude, -6378.135);
  EXPECT_FALSE(std::isnan(r.lon));
}

TEST(Globe, NaNPositionEndsTheIterationAtOnce) {
  const ZvSatelliteData r = AtPosition(NAN, 7000.0, 0.0);
  EXPECT_TRUE(std::isnan(r.GeodeticAltitude));
  // Ordered comparisons with NaN are false, so a loop that waited for a small difference would
  // never see one; the count of 1 shows that NaN does not run on to the limit.
  EXPECT_EQ(sky::GeodeticOf(NAN, NAN).passes, 1);
  EXPECT_EQ(sky::GeodeticOf(0.3, NAN).passes, 1);
  EXPECT_FALSE(std::isfinite(AtPosition(INFINITY, 0.0, 0.0).GeodeticAltitude));
}

TEST(Globe, SunDistanceConvergesToo) {
  const ZvSatelliteData r = AtPosition(1.0e8, 1.1e8, 0.3e8);
  EXPECT_GT(r.GeodeticAltitude, 1.4e8);
  // The Earth's radius varies by about 21 km between equator and pole, so 30 km covers the
  // difference from a height measured over a sphere.
  EXPECT_NEAR(r.GeodeticAltitude, r.alt - 6378.135, 30.0);
}

}  // namespace
}  // namespace tletrack
