#include <gtest/gtest.h>

#include <cmath>

#include "propagation/deep_space.h"
#include "propagation/sgp8_terms.h"
#include "support/sgp8_family_checks.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using namespace tletrack::testing_support;

constexpr double kDegrees = 57.29577951308232;

ZvSatelliteData Sdp8At(const ZvSatelliteData& sat, double tsince) { return At(sat, tsince, sdp8); }

ZvSatelliteData CatalogSet(int sat_id) { return SetById(TLETRACK_CATALOG, sat_id); }

// Inclination of the orbit plane through the position and velocity.
double OsculatingInclination(const ZvSatelliteData& s) {
  const double hx = s.y * s.zdot - s.z * s.ydot;
  const double hy = s.z * s.xdot - s.x * s.zdot;
  const double hz = s.x * s.ydot - s.y * s.xdot;
  return std::acos(hz / std::sqrt(hx * hx + hy * hy + hz * hz));
}

TEST(Sdp8, StoresEpochDayCountAndClearsIflag) {
  for (const int iflag : {0, 1}) {
    ZvSatelliteData sat = ReferenceById(11801);
    sat.iflag = iflag;
    sat.DeltaT = 0;
    sdp8(&sat);
    EXPECT_EQ(sat.iflag, 0);
    EXPECT_NEAR(sat.ds50, 11187.29629788, 5e-9);
  }
}

TEST(Sdp8, SameResultWithOtherDeepSpaceSetsInBetween) {
  const ZvSatelliteData first = Sdp8At(ReferenceById(11801), 720);
  // A geostationary and a half-day resonant orbit, and a plain high one.
  for (const int other : {33463, 13070, 26463}) {
    const ZvSatelliteData between = Sdp8At(CatalogSet(other), 5000);
    ASSERT_TRUE(AllFinite(between)) << other;
  }
  const ZvSatelliteData again = Sdp8At(ReferenceById(11801), 720);
  EXPECT_TRUE(SameState(again, first));
}

// SGP8 switches to its simplified drag below a mean-motion rate of 0.00216
// per day; SDP8 has one drag treatment, so nothing happens at that rate.
TEST(Sdp8, DragHasNoBranch) {
  const ZvSatelliteData set = ReferenceById(11801);
  model::Sgp8Epoch epoch{};
  ASSERT_TRUE(model::Sgp8EpochOf(set, &epoch));
  const double switch_bstar = set.bstar * 0.00216 / std::fabs(epoch.xndtn * 1440);
  ZvSatelliteData below = set;
  below.bstar = switch_bstar * (1 - 1e-9);
  ZvSatelliteData above = set;
  above.bstar = switch_bstar * (1 + 1e-9);
  const double t = 1440;
  const ZvSatelliteData deep_below = Sdp8At(below, t);
  const ZvSatelliteData deep_above = Sdp8At(above, t);
  EXPECT_NEAR(deep_below.x, deep_above.x, 1e-4);
  EXPECT_NEAR(deep_below.y, deep_above.y, 1e-4);
  EXPECT_NEAR(deep_below.z, deep_above.z, 1e-4);
  // The same two sets do fall on either side of SGP8's switch.
  const ZvSatelliteData near_below = At(below, t, sgp8);
  const ZvSatelliteData near_above = At(above, t, sgp8);
  EXPECT_GT(std::fabs(near_below.x - near_above.x) + std::fabs(near_below.y - near_above.y) +
                std::fabs(near_below.z - near_above.z),
            1.0);
}

TEST(Sdp8, ZeroDragIsTheLimitOfTinyDrag) {
  ZvSatelliteData none = ReferenceById(11801);
  none.bstar = 0;
  ZvSatelliteData tiny = none;
  tiny.bstar = 1e-15;
  for (const double t : {0.0, 1440.0, 14400.0}) {
    const ZvSatelliteData p0 = Sdp8At(none, t);
    const ZvSatelliteData p1 = Sdp8At(tiny, t);
    ASSERT_TRUE(AllFinite(p0)) << t;
    EXPECT_NEAR(p0.x, p1.x, 1e-6) << t;
    EXPECT_NEAR(p0.y, p1.y, 1e-6) << t;
    EXPECT_NEAR(p0.z, p1.z, 1e-6) << t;
  }
}

TEST(Sdp8, VelocityIsTheRateOfThePosition) {
  // Without drag; the secular and lunar-solar rates of the mean elements are
  // left out of the velocity, worth about a metre per second at perigee.
  ZvSatelliteData set = ReferenceById(11801);
  set.bstar = 0;
  for (const double t : {0.0, 300.0, 1440.0}) ExpectVelocityIsRateOfPosition(set, sdp8, t, 3e-3);
}

// The lunar-solar secular rate tilts a geostationary orbit by about 0.7
// degrees a year; that reaches the position (through sini2) in SDP8 and not
// in SGP8.
TEST(Sdp8, PerturbedInclinationTiltsTheOrbitPlane) {
  const ZvSatelliteData set = CatalogSet(33463);
  model::Sgp8Epoch e{};
  ASSERT_TRUE(model::Sgp8EpochOf(set, &e));
  deep::DeepSpaceState state{};
  ZvSatelliteData scratch = set;
  deep::dpinit(&state, e.eosq, e.sini, e.cosi, e.betao, e.aodp, e.theta2, e.sing, e.cosg, e.betao2,
               e.xlldot, e.omgdt, e.xnodot, e.xnodp, &scratch);
  const double t = 5.0e5;
  ASSERT_GT(std::fabs(state.ssi * t) * kDegrees, 0.5);
  const double deep = OsculatingInclination(Sdp8At(set, t));
  const double near = OsculatingInclination(At(set, t, sgp8));
  EXPECT_NEAR(deep * kDegrees, (set.xincl + state.ssi * t) * kDegrees, 0.05);
  EXPECT_NEAR(near * kDegrees, set.xincl * kDegrees, 0.01);
}

TEST(Sdp8, CircularOrbitGivesAPosition) {
  ZvSatelliteData set = CatalogSet(33463);
  set.eo = 0;
  const ZvSatelliteData p = Sdp8At(set, 1440);
  ASSERT_TRUE(AllFinite(p));
  EXPECT_NEAR(Radius(p), 42164, 50);
}

// The model's own values for 11801, not published ones. They were checked
// against an independent transcription of the model, against SDP4 for this
// set (14 km apart at epoch; without drag the two stay within 17 km over the
// day, with this set's heavy drag the different drag models part by 500 km)
// and for radius, energy and inclination; kept to catch changes.
TEST(Sdp8, ReferenceSetRegression) {
  const StateRow rows[] = {
      {0, 7469.47629982, 415.99355954, 5829.64332623, 5.114022885, 6.444031679, -0.182961011},
      {360, -3337.38684468, 32351.39156175, -24658.63126237, -1.302007390, -1.156029975,
       -0.281649534},
      {720, 14226.54442307, 24236.08604985, -4856.19574391, -0.339516428, 2.653154455,
       -2.081141544},
      {1080, -10151.59568194, 22223.70485934, -23392.40004677, -1.001125124, -2.335327736,
       0.769876051},
      {1440, 9420.08371310, 33847.21809534, -15391.06018648, -1.119860352, 0.854102277,
       -1.495069738},
  };
  for (const StateRow& row : rows) {
    ExpectState(Sdp8At(ReferenceById(11801), row.tsince), row, 1e-6, 1e-9);
  }
}

TEST(Sdp8, EveryDeepSpaceCatalogSetEvaluatesAboveTheSurface) {
  ExpectCatalogAboveSurfaceAtEpoch(kTrackerSdp4, sdp8, 100);
}

}  // namespace
}  // namespace tletrack
