// SDP4 as a whole: the reference case through the parser, the real
// deep-space sets of a catalogue, the edges of its domain and concurrency.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "propagation/prepared_trackers.h"
#include "support/deep_space_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using namespace deep_testing;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double xke = 0.0743669161;
// GM in km^3/s^2 as the model's xke gives it.
constexpr double kGm = xke * xke * kEarthRadiusKm * kEarthRadiusKm * kEarthRadiusKm / 3600;

ZvSatelliteData ReferenceSdp4() { return ReferenceSet("TEST SAT SDP4"); }

struct StateRow {
  double tsince, x, y, z, xdot, ydot, zdot;
};

TEST(Sdp4, ReproducesTheReferenceCaseThroughTheParser) {
  const ZvSatelliteData sat = ReferenceSdp4();
  ASSERT_EQ(sat.tracker, kTrackerSdp4);
  const std::vector<StateRow> rows = {
      {0, 7473.3721, 428.9546, 5828.7479, 5.107153, 6.444683, -0.186132},
      {360, -3305.2242, 32410.8636, -24697.1773, -1.301136, -1.151315, -0.283335},
      {1440, 9787.8723, 33753.3442, -15030.8063, -1.094250, 0.923590, -1.522310},
  };
  for (const StateRow& row : rows) {
    SCOPED_TRACE(row.tsince);
    const ZvSatelliteData p = Sdp4At(sat, row.tsince);
    EXPECT_NEAR(p.x, row.x, 0.00005);
    EXPECT_NEAR(p.y, row.y, 0.00005);
    EXPECT_NEAR(p.z, row.z, 0.00005);
    // At 360 minutes the printed x velocity sits one unit of its last digit
    // from this model's -1.30113547 km/s; every other printed digit of the
    // case, positions included, agrees within half a unit, and the original
    // published table of the case has -1.30113538. Allowed: one unit there.
    const double xdot_tolerance = row.tsince == 360 ? 0.000001 : 0.0000005;
    EXPECT_NEAR(p.xdot, row.xdot, xdot_tolerance);
    EXPECT_NEAR(p.ydot, row.ydot, 0.0000005);
    EXPECT_NEAR(p.zdot, row.zdot, 0.0000005);
  }
}

TEST(Sdp4, LeavesTheEpochDayCountInTheRecord) {
  const ZvSatelliteData p = Sdp4At(ReferenceSdp4(), 360);
  EXPECT_NEAR(p.ds50, 11187.29629788, 0.000000005);
}

TEST(Sdp4, ResultDoesNotDependOnTheClockTimeItIsHanded) {
  ZvSatelliteData sat = ReferenceSdp4();
  // 1980 January 1 plus 229.2963 days: the epoch to the second.
  const std::int64_t epoch_clock = 315'532'800 + 229 * 86'400 + 25'600;
  for (const double tsince : {0.0, 360.0, 1440.0}) {
    SCOPED_TRACE(tsince);
    sat.TimeT = 0;
    const ZvSatelliteData a = Sdp4At(sat, tsince);
    sat.TimeT = epoch_clock + static_cast<std::int64_t>(tsince * 60);
    const ZvSatelliteData b = Sdp4At(sat, tsince);
    EXPECT_TRUE(SameState(a, b));
    EXPECT_EQ(a.ds50, b.ds50);
  }
}

TEST(Sdp4, IgnoresTheIncomingIflagAndClearsIt) {
  const ZvSatelliteData sat = CatalogSet(kMolniya1_53);
  ZvSatelliteData first = sat;
  first.iflag = 1;
  first = Sdp4At(first, 900);
  for (const int iflag : {0, 1, 7}) {
    ZvSatelliteData other = sat;
    other.iflag = iflag;
    other = Sdp4At(other, 900);
    EXPECT_TRUE(SameState(first, other)) << iflag;
    EXPECT_EQ(other.iflag, 0);
  }
}

TEST(Sdp4, CatalogueDeepSpaceSetsGiveFinitePositionsAboveTheSurface) {
  int deep = 0, synchronous = 0, half_day_eccentric = 0, half_day_circular = 0;
  for (const ZvSatelliteData& sat : LoadParsed(TLETRACK_CATALOG)) {
    if (sat.tracker != kTrackerSdp4) continue;
    ++deep;
    const double revs = sat.xno / kRevPerDay;
    if (std::fabs(revs - 1.0) < 0.1) ++synchronous;
    if (std::fabs(revs - 2.0) < 0.1) ++(sat.eo >= 0.5 ? half_day_eccentric : half_day_circular);
    for (const double tsince : {0.0, 1440.0}) {
      const ZvSatelliteData p = Sdp4At(sat, tsince);
      SCOPED_TRACE(::testing::Message() << sat.sat_id << " at " << tsince);
      ASSERT_TRUE(AllFinite(p));
      EXPECT_GT(Radius(p), kEarthRadiusKm);
      // Vis-viva with the mean motion's semi-major axis: the speed fits the
      // distance, to within what the perturbations move the osculating orbit.
      const double a = std::pow(xke / sat.xno, 2.0 / 3.0) * kEarthRadiusKm;
      EXPECT_NEAR(Speed(p) * Speed(p), kGm * (2 / Radius(p) - 1 / a), 0.005 * kGm / a);
    }
  }
  // The catalogue must exercise each kind of deep-space orbit.
  EXPECT_GT(deep, 100);
  EXPECT_GT(synchronous, 10);
  EXPECT_GT(half_day_eccentric, 10);
  EXPECT_GT(half_day_circular, 10);
}

TEST(Sdp4, VelocityIsTheRateOfPosition) {
  // Central differences over +-0.01 minutes against the model's velocity,
  // across both resonances, a Lyddane orbit and a low-perigee one, before and
  // after the epoch and past several integrator steps.
  const double h = 0.01;
  for (const int id : {kGoes16, kMetsat1, kMolniya1_53, kGpsBiir10, kRbspB, kMolniya3_10}) {
    const ZvSatelliteData sat = CatalogSet(id);
    for (const double tsince : {0.0, 500.0, 1440.0, -2000.0, 10000.0}) {
      SCOPED_TRACE(::testing::Message() << id << " at " << tsince);
      const ZvSatelliteData p = Sdp4At(sat, tsince);
      const ZvSatelliteData lo = Sdp4At(sat, tsince - h);
      const ZvSatelliteData hi = Sdp4At(sat, tsince + h);
      const double scale = 60 * 2 * h;  // km per minute to km/s over the span
      // The short-period velocity terms are first-order in J2, not the exact
      // derivative of the position's: a few metres per second at most.
      const double tolerance = 1e-3 * Speed(p) + 5e-4;
      EXPECT_NEAR(p.xdot, (hi.x - lo.x) / scale, tolerance);
      EXPECT_NEAR(p.ydot, (hi.y - lo.y) / scale, tolerance);
      EXPECT_NEAR(p.zdot, (hi.z - lo.z) / scale, tolerance);
    }
  }
}

TEST(Sdp4, GeostationarySetStaysOnItsRing) {
  const ZvSatelliteData sat = CatalogSet(kGoes16);
  for (double tsince = -1440; tsince <= 30 * 1440; tsince += 1440 / 8.0) {
    const ZvSatelliteData p = Sdp4At(sat, tsince);
    EXPECT_NEAR(Radius(p), 42164.0, 50.0) << tsince;
    EXPECT_NEAR(p.z, 0.0, 100.0) << tsince;
  }
}

// ---- Domain edges --------------------------------------------------------

ZvSatelliteData EpochInclinationZero() {
  // A published geostationary set with its inclination field set to zero.
  ZvSatelliteData sat{};
  for (const ZvSatelliteData& s : LoadParsed(TLETRACK_CATALOG)) {
    if (s.sat_id == kGoes16) sat = s;
  }
  std::memcpy(sat.text[1] + 8, "  0.0000", 8);
  KepParser(&sat);
  return sat;
}

TEST(Sdp4, ZeroEpochInclinationGivesTheLimitOfATinyOne) {
  const ZvSatelliteData flat = EpochInclinationZero();
  ASSERT_EQ(flat.xincl, 0.0);
  ASSERT_EQ(flat.tracker, kTrackerSdp4);
  ZvSatelliteData tilted = flat;
  tilted.xincl = 1e-9;
  for (const double tsince : {0.0, 1440.0, -3000.0, 20000.0}) {
    SCOPED_TRACE(tsince);
    const ZvSatelliteData a = Sdp4At(flat, tsince);
    const ZvSatelliteData b = Sdp4At(tilted, tsince);
    ASSERT_TRUE(AllFinite(a));
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.z, b.z, 1e-3);
    EXPECT_NEAR(a.xdot, b.xdot, 1e-7);
    EXPECT_NEAR(a.ydot, b.ydot, 1e-7);
    EXPECT_NEAR(a.zdot, b.zdot, 1e-7);
    EXPECT_NEAR(Radius(a), 42164.0, 50.0);
  }
}

TEST(Sdp4, ElementsOutsideTheDomainGiveNanOutputs) {
  struct Case {
    const char* what;
    double ZvSatelliteData::*field;
    double value;
    double tsince;
  };
  const std::vector<Case> cases = {
      {"eccentricity 1", &ZvSatelliteData::eo, 1.0, 100},
      {"eccentricity above 1", &ZvSatelliteData::eo, 1.5, 100},
      {"negative eccentricity", &ZvSatelliteData::eo, -0.1, 100},
      {"zero mean motion", &ZvSatelliteData::xno, 0.0, 100},
      {"negative mean motion", &ZvSatelliteData::xno, -0.004, 100},
      {"NaN inclination", &ZvSatelliteData::xincl, kNan, 100},
      {"infinite node", &ZvSatelliteData::xnodeo, kInf, 100},
      {"NaN drag term", &ZvSatelliteData::bstar, kNan, 100},
      {"NaN epoch year", &ZvSatelliteData::year, kNan, 100},
      {"epoch day out of any calendar", &ZvSatelliteData::KepDay, 1e300, 100},
      {"infinite time", &ZvSatelliteData::DeltaT, kInf, kInf},
  };
  for (const int id : {kMolniya1_53, kGpsBiir10}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << id << ": " << c.what);
      ZvSatelliteData sat = CatalogSet(id);
      sat.*c.field = c.value;
      sat.DeltaT = c.tsince;
      sdp4(&sat);
      EXPECT_TRUE(AllNaN(sat));
      EXPECT_EQ(sat.iflag, 0);
    }
  }
}

// The resonant semi-major axis by its series stays within the roundings of
// the power it stands for, over the whole span the series covers, and is
// the cube root itself beyond it.
TEST(Sdp4, ResonantAxisIsThePowerOfTheMeanMotion) {
  for (const double xnodp : {0.004375, 0.0087, 0.0131}) {  // 24, 12 and 8 hours
    const double axis = std::pow(xke / xnodp, 2.0 / 3.0);
    for (int i = -1000; i <= 1000; ++i) {
      const double xn = xnodp * (1 + i * 1.0e-6);
      const double power = std::pow(xke / xn, 2.0 / 3.0);
      ASSERT_NEAR(model::ResonantAxis(axis, xnodp, xn), power, 8.0e-16 * power) << i;
    }
    for (const double xn : {xnodp * 1.0011, xnodp * 0.998, 2 * xnodp}) {
      const double ratio = xke / xn;
      EXPECT_EQ(model::ResonantAxis(axis, xnodp, xn), std::cbrt(ratio * ratio)) << xn;
    }
    EXPECT_TRUE(std::isnan(model::ResonantAxis(axis, xnodp, kNan)));
  }
}

TEST(Sdp4, ResonantOrbitAtAnAbsurdTimeGivesNanOutputs) {
  // 1e15 minutes would be 1.4e12 integrator steps.
  for (const int id : {kMolniya1_53, kGoes16}) {
    const ZvSatelliteData p = Sdp4At(CatalogSet(id), 1e15);
    EXPECT_TRUE(AllNaN(p)) << id;
  }
}

TEST(Sdp4, OrbitThatDragHasUsedUpRestsAtTheEarthsCentre) {
  ZvSatelliteData sat = CatalogSet(kMolniya3_10);
  sat.bstar = 0.05;
  const model::EpochTerms epoch = model::EpochTermsOf(sat);
  const double run_out = 1 / epoch.drag.c1;  // tempa = 1 - c1 t reaches 0
  ASSERT_GT(run_out, 0.0);
  const ZvSatelliteData before = Sdp4At(sat, 0.01 * run_out);
  EXPECT_TRUE(AllFinite(before));
  EXPECT_GT(Radius(before), 0.0);
  for (const double tsince : {1.01 * run_out, 1.5 * run_out}) {
    const ZvSatelliteData p = Sdp4At(sat, tsince);
    EXPECT_TRUE(AtCentreAtRest(p)) << tsince;
  }
}

TEST(Sdp4, ViewpointReportsInvalidAndDecayedSets) {
  ZvSatelliteData sat = CatalogSet(kMolniya3_10);
  sat.TimeT = 1'516'000'000;
  ZvSatelliteData fine = sat;
  Viewpoint(&fine);
  EXPECT_EQ(StatusOf(fine), EvaluationStatus::ok);

  ZvSatelliteData broken = sat;
  broken.eo = 1.2;
  Viewpoint(&broken);
  EXPECT_EQ(StatusOf(broken), EvaluationStatus::invalid);

  ZvSatelliteData decayed = sat;
  decayed.bstar = 50.0;  // drag that uses the orbit up within the month
  Viewpoint(&decayed);
  EXPECT_EQ(StatusOf(decayed), EvaluationStatus::decayed);
}

// ---- Concurrency -----------------------------------------------------------

TEST(Sdp4, SameRecordFromTwoThreadsGivesIdenticalResults) {
  const ZvSatelliteData sat = CatalogSet(kMolniya1_53);
  std::vector<double> times;
  for (int i = 0; i < 400; ++i) times.push_back(-5000.0 + 37.3 * i);

  std::vector<ZvSatelliteData> sequential;
  for (const double t : times) sequential.push_back(Sdp4At(sat, t));

  std::vector<ZvSatelliteData> a(times.size()), b(times.size());
  auto run = [&](std::vector<ZvSatelliteData>* out) {
    for (std::size_t i = 0; i < times.size(); ++i) (*out)[i] = Sdp4At(sat, times[i]);
  };
  std::thread ta(run, &a);
  std::thread tb(run, &b);
  ta.join();
  tb.join();
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_TRUE(SameState(a[i], sequential[i])) << times[i];
    EXPECT_TRUE(SameState(b[i], sequential[i])) << times[i];
  }
}

}  // namespace
}  // namespace tletrack
