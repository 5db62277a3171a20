#include <gtest/gtest.h>

#include <cmath>

#include "tletrack.h"

namespace tletrack {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = kPi / 180.0;

struct LookAngles {
  double azimuth, elevation, range;
};

LookAngles Observe(double station_lat_deg, double station_lon_deg, double lat_deg, double lon_deg,
                   double alt) {
  ZvSatelliteData object{};
  object.lat = lat_deg * kDegree;
  object.lon = lon_deg * kDegree;
  object.alt = alt;
  LookAngles look{};
  SatelliteObservation(object, station_lat_deg * kDegree, station_lon_deg * kDegree, &look.azimuth,
                       &look.elevation, &look.range);
  return look;
}

struct WorkedCase {
  double station_lat, station_lon, lat, lon, alt;
  double azimuth, elevation, range;
  double azimuth_tol, range_tol;  // half the last printed digit
};

TEST(SatelliteObservation, WorkedLookAngles) {
  const WorkedCase cases[] = {
      {0, 0, 0, 10, 42164, 90, 78.2321, 35899.85, 1e-9, 0.005},
      {45, 0, 0, 0, 42164, 180, 38.1699, 37923.11, 1e-9, 0.005},
      {45, 0, 0, -30, 42164, -140.7685, 30.2530, 38589.06, 0.00005, 0.005},
      {0, 0, 10, 0, 7178.135, 0, 29.0006, 1425.166, 1e-9, 0.0005},
  };
  for (const WorkedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "station " << c.station_lat << "," << c.station_lon
                                    << " object " << c.lat << "," << c.lon);
    const LookAngles look = Observe(c.station_lat, c.station_lon, c.lat, c.lon, c.alt);
    EXPECT_NEAR(look.azimuth / kDegree, c.azimuth, c.azimuth_tol);
    EXPECT_NEAR(look.elevation / kDegree, c.elevation, 0.00005);
    EXPECT_NEAR(look.range, c.range, c.range_tol);
  }
}

TEST(SatelliteObservation, ObjectOverheadIsAtTheZenith) {
  for (const double lat : {0.0, 30.0, -63.0, 89.0}) {
    for (const double lon : {0.0, 40.0, -170.0}) {
      SCOPED_TRACE(testing::Message() << lat << "," << lon);
      const LookAngles look = Observe(lat, lon, lat, lon, 6378.135 + 800.0);
      EXPECT_NEAR(look.elevation, kPi / 2, 1e-7);
      EXPECT_NEAR(look.range, 800.0, 1e-9);
    }
  }
}

TEST(SatelliteObservation, ObjectBeyondTheEarthIsBelowTheHorizon) {
  const LookAngles far_side = Observe(0, 0, 0, 180, 7000.0);
  EXPECT_NEAR(far_side.elevation, -kPi / 2, 1e-7);
  EXPECT_NEAR(far_side.range, 7000.0 + 6378.135, 1e-9);
  const LookAngles low = Observe(50, 10, 20, 60, 6778.0);
  EXPECT_LT(low.elevation, 0.0);
  EXPECT_GT(low.range, 0.0);
}

TEST(SatelliteObservation, AzimuthWestOfNorthIsNegative) {
  const LookAngles look = Observe(10, 0, 20, -5, 7000.0);
  EXPECT_LT(look.azimuth, 0.0);
  EXPECT_GT(look.azimuth, -kPi / 2);
}

}  // namespace
}  // namespace tletrack
