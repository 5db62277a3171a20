#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sky/sunlight.h"
#include "support/independent_look.h"
#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

constexpr double kDeg = 0.017453292519943295;

struct PositionCase {
  double latitude_deg, height_km;
  double x, y, z;  // km, worked out by hand from N = a / sqrt(1 - e^2 sin^2 lat)
};

class GeodeticStationPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(GeodeticStationPosition, MatchesHandComputedEarthFixedPosition) {
  const PositionCase c = GetParam();
  const Station station{c.latitude_deg * kDeg, 0.0, c.height_km, StationModel::geodetic};
  const EarthFixedVector p = StationPosition(station);
  EXPECT_NEAR(p.x, c.x, 1e-6);
  EXPECT_NEAR(p.y, c.y, 1e-6);
  EXPECT_NEAR(p.z, c.z, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(EquatorPoleAnd52North, GeodeticStationPosition,
                         testing::Values(PositionCase{0, 0, 6378.137, 0, 0},
                                         PositionCase{0, 2, 6380.137, 0, 0},
                                         PositionCase{90, 0, 0, 0, 6356.752314245},
                                         PositionCase{90, 2, 0, 0, 6358.752314245},
                                         PositionCase{52, 0, 3934.960467, 0, 5002.803345},
                                         PositionCase{52, 2, 3936.191790, 0, 5004.379367}));

TEST(GeodeticStationPosition, TurnsWithTheEastLongitude) {
  const EarthFixedVector p = StationPosition({52 * kDeg, 90 * kDeg, 0, StationModel::geodetic});
  EXPECT_NEAR(p.x, 0, 1e-9);
  EXPECT_NEAR(p.y, 3934.960467, 1e-6);
}

// A record whose evaluation put it at the Earth-fixed position `r` (km) with
// the Earth-fixed velocity `v` (km/s) at `time`: turned into the inertial
// frame by the sidereal angle, then through globe as the trackers' are.
ZvSatelliteData RecordAt(EarthFixedVector r, EarthFixedVector v, std::int64_t time) {
  ZvSatelliteData record{};
  record.sat_id = 1;
  record.TimeT = time;
  double a = 0, b = 0, c = 0;
  const double theta = thetag(time, 0, 0.0, &a, &b, &c);
  const double spin = 6.283185307179586 * (1 + 100.0021359 / 36525.0) / 86400.0;
  const double ct = std::cos(theta), st = std::sin(theta);
  record.x = r.x * ct - r.y * st;
  record.y = r.x * st + r.y * ct;
  record.z = r.z;
  // Inertial velocity: the Earth-fixed one plus the spin carried along.
  const double vx = v.x - spin * r.y, vy = v.y + spin * r.x;
  record.xdot = vx * ct - vy * st;
  record.ydot = vx * st + vy * ct;
  record.zdot = v.z;
  globe(&record);
  return record;
}

constexpr std::int64_t kMoment = 1797897600;  // 2026-12-22 00:00 UTC

TEST(ObserveFrom, ObjectAbove800KmOnTheNormalIsAtTheZenith) {
  for (const double height : {0.0, 2.0}) {
    const double lat = 52 * kDeg, lon = -1.5 * kDeg;
    const Station station{lat, lon, height, StationModel::geodetic};
    const EarthFixedVector s = StationPosition(station);
    const EarthFixedVector up{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon),
                              std::sin(lat)};
    const ZvSatelliteData above =
        RecordAt({s.x + 800 * up.x, s.y + 800 * up.y, s.z + 800 * up.z}, {0, 0, 0}, kMoment);
    const Observation seen = ObserveFrom(station, above);
    EXPECT_NEAR(seen.elevation / kDeg, 90.0, 1e-6);
    EXPECT_NEAR(seen.range, 800.0, 1e-6);
    EXPECT_NEAR(seen.range_rate, 0.0, 1e-9);
  }
}

TEST(ObserveFrom, SphericalStationKeepsTheWorkedLookAngles) {
  ZvSatelliteData geo{};
  geo.sat_id = 1;
  geo.lat = 0;
  geo.lon = 10 * kDeg;
  geo.alt = 42164;
  const Observation seen = ObserveFrom({0, 0, 5.0, StationModel::spherical}, geo);
  EXPECT_NEAR(seen.azimuth / kDeg, 90.0, 5e-5);
  EXPECT_NEAR(seen.elevation / kDeg, 78.2321, 5e-5);
  EXPECT_NEAR(seen.range, 35899.85, 5e-3);
}

TEST(ObserveFrom, GeodeticLookAnglesAgreeWithAnIndependentComputation) {
  const ZvSatelliteData iss =
      testing_support::SetById(std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle", 25544);
  const Station stations[] = {{52.2053 * kDeg, 0.1218 * kDeg, 0.02, StationModel::geodetic},
                              {-33.9 * kDeg, 151.2 * kDeg, 2.0, StationModel::geodetic},
                              {78.2 * kDeg, 15.6 * kDeg, 0.5, StationModel::geodetic}};
  for (const Station& station : stations) {
    for (std::int64_t t = kMoment; t < kMoment + 86400; t += 3607) {
      ZvSatelliteData at = iss;
      at.TimeT = t;
      at.iflag = 1;
      Viewpoint(&at);
      const testing_support::IndependentLookAngles look =
          testing_support::IndependentLook(station.latitude, station.longitude, station.height, at);
      const Observation seen = ObserveFrom(station, at);
      EXPECT_NEAR(seen.range, look.range, 1e-6);
      EXPECT_NEAR(seen.elevation, look.elevation, 1e-9);
      EXPECT_NEAR(std::remainder(seen.azimuth - look.azimuth, 6.283185307179586), 0.0, 1e-9);
    }
  }
}

TEST(ObserveFrom, RangeRateIsTheChangeOfRangeOverOneSecond) {
  const ZvSatelliteData iss =
      testing_support::SetById(std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle", 25544);
  for (const StationModel model : {StationModel::spherical, StationModel::geodetic}) {
    const Station station{52.2053 * kDeg, 0.1218 * kDeg, 0.02, model};
    for (std::int64_t t = kMoment; t < kMoment + 86400; t += 1201) {
      auto seen_at = [&](std::int64_t when) {
        ZvSatelliteData at = iss;
        at.TimeT = when;
        at.iflag = 1;
        Viewpoint(&at);
        return ObserveFrom(station, at);
      };
      const double change = seen_at(t + 1).range - seen_at(t).range;
      const double mean_rate = (seen_at(t).range_rate + seen_at(t + 1).range_rate) / 2;
      EXPECT_NEAR(mean_rate, change, 2e-4) << "at " << t;
    }
  }
}

TEST(ObserveFrom, RangeRateOfTheSunIsNotANumber) {
  ZvSatelliteData sun{};
  sun.sat_id = kSunId;
  sun.TimeT = kMoment;
  sol(&sun);
  const Observation seen = ObserveFrom({0.9, 0.0, 0.0, StationModel::geodetic}, sun);
  EXPECT_TRUE(std::isnan(seen.range_rate));
  EXPECT_GT(seen.range, 1.4e8);
}

// Midnight of 22 December 2026 at Cambridge: the Sun at declination -23.4
// degrees lies behind the Earth. The shadow's axis points to +23.4 degrees on
// the midnight meridian, so 400 km over Cambridge (28.6 degrees off the axis,
// 3245 km from it) and 400 km over the pole (66.6 degrees, 6220 km) are in
// shadow, while 1000 km over the pole (6771 km from the axis) is lit, as is
// anything on the day side.
TEST(Sunlit, TellsLitFromEclipsedMomentsOfALowSatelliteAtMidnightInWinter) {
  ZvSatelliteData sun{};
  sun.sat_id = kSunId;
  sun.TimeT = kMoment;
  sol(&sun);
  auto above = [](double lat_deg, double lon_deg, double height) {
    const double r = 6378.135 + height, lat = lat_deg * kDeg, lon = lon_deg * kDeg;
    return RecordAt(
        {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)},
        {0, 0, 0}, kMoment);
  };
  EXPECT_FALSE(sky::Sunlit(above(52.2, 0.12, 400), sun));
  EXPECT_FALSE(sky::Sunlit(above(90, 0, 400), sun));
  EXPECT_TRUE(sky::Sunlit(above(90, 0, 1000), sun));
  EXPECT_TRUE(sky::Sunlit(above(-23.4, 180, 400), sun));
  // Just outside and inside the cylinder on the midnight meridian, south.
  EXPECT_TRUE(sky::Sunlit(above(23.4 - 73.0, 0, 400), sun));
  EXPECT_FALSE(sky::Sunlit(above(23.4 - 67.0, 0, 400), sun));
}

TEST(ApparentElevation, LiftsTheHorizonByAboutHalfADegreeAndNothingAtTheZenith) {
  EXPECT_NEAR(ApparentElevation(0.0) / kDeg, 0.483, 0.002);  // 29 arcminutes
  EXPECT_NEAR((ApparentElevation(10 * kDeg) - 10 * kDeg) / kDeg, 5.3 / 60, 0.2 / 60);
  EXPECT_NEAR(ApparentElevation(90 * kDeg), 90 * kDeg, 1e-12);
  EXPECT_EQ(ApparentElevation(-5 * kDeg), -5 * kDeg);
  // Rising all the way, so that the search's horizon is crossed once.
  double last = ApparentElevation(-10 * kDeg);
  for (double h = -10; h <= 90; h += 0.01) {
    const double apparent = ApparentElevation(h * kDeg);
    EXPECT_GE(apparent, last) << h;
    last = apparent;
  }
}

}  // namespace
}  // namespace tletrack
