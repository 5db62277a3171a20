#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "constants/model_constants.h"
#include "propagation/sgp4_terms.h"
#include "propagation/tracker_output.h"
#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::At;
using testing_support::Distance;
using testing_support::Elements;
using testing_support::RecordOf;
using testing_support::ReferenceSet;

struct ReferenceState {
  double tsince;
  double x, y, z, xdot, ydot, zdot;
};

// The near-earth reference case, as printed (km to 4 decimals, km/s to 6).
constexpr ReferenceState kReference[] = {
    {0.0, 2328.9698, -5995.2205, 1719.9730, 2.912073, -0.983418, -7.090816},
    {360.0, 2456.1071, -6071.9386, 1222.8977, 2.679390, -0.448291, -7.228792},
    {1440.0, 2742.5540, -6079.6701, -326.3901, 1.948498, 1.211073, -7.356193},
};

TEST(Sgp4, ReproducesEveryPrintedDigitOfTheReferenceCase) {
  const ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  ASSERT_EQ(set.tracker, kTrackerSgp4);
  for (const ReferenceState& want : kReference) {
    SCOPED_TRACE(want.tsince);
    const ZvSatelliteData got = At(set, want.tsince, sgp4);
    EXPECT_NEAR(got.x, want.x, 0.00005);
    EXPECT_NEAR(got.y, want.y, 0.00005);
    EXPECT_NEAR(got.z, want.z, 0.00005);
    EXPECT_NEAR(got.xdot, want.xdot, 0.0000005);
    EXPECT_NEAR(got.ydot, want.ydot, 0.0000005);
    EXPECT_NEAR(got.zdot, want.zdot, 0.0000005);
  }
}

TEST(Sgp4, ReferenceCaseUsesTheSimplifiedDragAndDefaultDensity) {
  const ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  const model::EpochTerms epoch = model::EpochTermsOf(set);
  EXPECT_NEAR(epoch.density.perige, 198.3, 0.05);
  EXPECT_EQ(model::SimplifiedDragFlag(epoch.recovery.aodp, set.eo), 1);
  EXPECT_EQ(epoch.density.s4, 1.0122292801892716);
}

TEST(Sgp4, DragTermsVanishAtTheEpoch) {
  const ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  const model::EpochTerms epoch = model::EpochTermsOf(set);
  const model::SecularUpdate at_epoch = model::SecularUpdateOf(set, epoch, 0.0);
  EXPECT_EQ(at_epoch.tempa, 1.0);  // a = aodp
  EXPECT_EQ(at_epoch.tempe, 0.0);  // e = eo
  EXPECT_EQ(at_epoch.templ, 0.0);
  EXPECT_EQ(at_epoch.xmdf, set.xmo);
  EXPECT_EQ(at_epoch.xnode, set.xnodeo);
}

TEST(Sgp4, SimplifiedDragStartsJustBelowThe220KmPerigee) {
  constexpr double kLimit = 1.034492841559484;
  EXPECT_EQ(model::SimplifiedDragFlag(kLimit, 0.0), 0);
  EXPECT_EQ(model::SimplifiedDragFlag(std::nextafter(kLimit, 0.0), 0.0), 1);
  EXPECT_EQ(model::SimplifiedDragFlag(1.2, 0.2), 1);  // perigee radius 0.96
}

TEST(Sgp4, FullDragTermsSwitchOffExactlyAtThePerigeeLimit) {
  // The mean motion whose recovered perigee radius is the last one at or
  // above the limit, and the next one up.
  constexpr double kLimit = 1.034492841559484;
  Elements e;
  e.eccentricity = 0.001;
  e.bstar = 1.0e-3;
  ZvSatelliteData at_limit = RecordOf(e);
  double lo = 15.0 * testing_support::kRevPerDay;
  double hi = 17.0 * testing_support::kRevPerDay;
  const auto perigee = [&](double xno) {
    return model::RecoverMeanMotion(at_limit.xincl, at_limit.eo, xno).aodp * (1 - at_limit.eo);
  };
  while (std::nextafter(lo, hi) < hi) {
    const double mid = 0.5 * (lo + hi);
    (perigee(mid) >= kLimit ? lo : hi) = mid;
  }
  ASSERT_GE(perigee(lo), kLimit);
  ASSERT_LT(perigee(hi), kLimit);
  at_limit.xno = lo;
  ZvSatelliteData below = at_limit;
  below.xno = hi;
  ZvSatelliteData above = at_limit;
  above.xno = std::nextafter(lo, 0.0);

  // One day on, the drag refinements amount to tens of km; a change of
  // the mean motion in its last digit to almost nothing.
  const ZvSatelliteData p_at = At(at_limit, 1440.0, sgp4);
  EXPECT_GT(Distance(p_at, At(below, 1440.0, sgp4)), 10.0);
  EXPECT_LT(Distance(p_at, At(above, 1440.0, sgp4)), 1e-6);
}

struct DensityCase {
  double perigee_km;
  double s4_km;  // before scaling to earth radii
};

TEST(Sgp4, DensityFunctionFollowsThePerigeeHeight) {
  constexpr double xkmper = 6378.135;
  constexpr double kDefaultQoms24 =
      0.006584997024992416 * 0.006584997024992416 * 0.006584997024992416 * 0.006584997024992416;
  const DensityCase cases[] = {
      {400.0, 78.0}, {156.0, 78.0}, {155.9, 77.9}, {120.0, 42.0},
      {98.5, 20.5},  {98.0, 20.0},  {90.0, 20.0},  {30.0, 20.0},
  };
  for (const DensityCase& c : cases) {
    SCOPED_TRACE(c.perigee_km);
    const double eo = 0.01;
    const double aodp = (1 + c.perigee_km / xkmper) / (1 - eo);
    const model::DensityFunction d = model::DensityParameters(aodp, eo);
    EXPECT_NEAR(d.perige, c.perigee_km, 1e-9);
    EXPECT_NEAR((d.s4 - 1) * xkmper, c.s4_km, 1e-9);
    const double q = (120.0 - c.s4_km) / xkmper;
    EXPECT_NEAR(d.qoms24, q * q * q * q, 1e-12 * kDefaultQoms24);
  }
  // At 156 km and above the stored defaults themselves stay.
  const model::DensityFunction high = model::DensityParameters(1.1, 0.0);
  EXPECT_EQ(high.s4, 1.0122292801892716);
  EXPECT_EQ(high.qoms24, kDefaultQoms24);
}

TEST(Sgp4, PropagatesBeforeTheEpoch) {
  const ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  const ZvSatelliteData epoch = At(set, 0.0, sgp4);
  const ZvSatelliteData just_before = At(set, -0.001, sgp4);
  // 0.06 s back along a path travelled at about 7.6 km/s.
  EXPECT_NEAR(Distance(epoch, just_before), 0.06 * testing_support::Speed(epoch), 1e-3);
  for (const double tsince : {-60.0, -1440.0, -4320.0}) {
    SCOPED_TRACE(tsince);
    const ZvSatelliteData r = At(set, tsince, sgp4);
    EXPECT_GT(testing_support::Radius(r), 6378.135 + 100);
    EXPECT_LT(testing_support::Radius(r), 6378.135 + 600);
    EXPECT_NEAR(testing_support::Speed(r), 7.6, 0.3);
  }
}

TEST(Sgp4, KeplerStopsAtATinyCorrection) {
  const double capu = 0.1;
  const double axn = 0.9;
  const double ayn = 0.05;
  const model::KeplerSolution k = model::SolveKepler(capu, axn, ayn);
  EXPECT_LT(k.passes, 10);
  const double residual = k.epw - axn * std::sin(k.epw) + ayn * std::cos(k.epw) - capu;
  EXPECT_LT(std::fabs(residual), 1e-11);
}

// Newton's iteration taken pass by pass to a correction of 1e-12, each
// iterate's sine and cosine turned from the last: what SolveKepler must give
// although it stops as soon as the next correction is known to be tiny.
model::KeplerSolution KeplerEveryPass(double capu, double axn, double ayn) {
  model::KeplerSolution k{};
  k.epw = capu;
  model::SinCos at = model::SinCosOf(capu);
  for (k.passes = 1; k.passes <= 10; ++k.passes) {
    k.sinepw = at.sin;
    k.cosepw = at.cos;
    k.axn_sinepw = axn * k.sinepw;
    k.ayn_cosepw = ayn * k.cosepw;
    k.axn_cosepw = axn * k.cosepw;
    k.ayn_sinepw = ayn * k.sinepw;
    const double step =
        std::clamp((capu - k.ayn_cosepw + k.axn_sinepw - k.epw) / (1 - k.axn_cosepw - k.ayn_sinepw),
                   -0.95, 0.95);
    const double epw = step + k.epw;
    const double moved = epw - k.epw;
    if (std::fabs(moved) <= 1.0e-12) {
      k.converged = true;
      return k;
    }
    if (k.passes == 10) break;
    const double size = std::fabs(moved);
    at = size <= model::kSmallAngle ? model::Turned(at, moved)
         : size <= model::kWideSmallAngle
             ? model::TurnedBy(at, model::WideSmallAngleSinVersine(moved))
             : model::SinCos{std::sin(epw), std::cos(epw)};
    k.epw = epw;
  }
  return k;
}

TEST(Sgp4, KeplerStoppingAtASettledStepGivesEveryPasssResult) {
  // Eccentricities from nearly circular to the bound of the shortcut and
  // beyond it, at anomalies all round the orbit.
  int cases = 0;
  for (const double e : {1.0e-5, 3.0e-4, 2.0e-3, 1.0e-2, 0.1, 0.5, 0.74, 0.89, 0.9, 0.95}) {
    for (int i = 0; i < 400; ++i) {
      const double capu = model::kTwoPi * (i + 0.37) / 400;
      const double omega = 0.7 + i * 2.399963;
      const double axn = e * std::cos(omega), ayn = e * std::sin(omega);
      const model::KeplerSolution a = model::SolveKepler(capu, axn, ayn);
      const model::KeplerSolution b = KeplerEveryPass(capu, axn, ayn);
      ASSERT_EQ(a.converged, b.converged) << e << " " << capu;
      ASSERT_EQ(a.passes, b.passes) << e << " " << capu;
      ASSERT_EQ(a.epw, b.epw) << e << " " << capu;
      ASSERT_EQ(a.sinepw, b.sinepw) << e << " " << capu;
      ASSERT_EQ(a.cosepw, b.cosepw) << e << " " << capu;
      ASSERT_EQ(a.ayn_sinepw, b.ayn_sinepw) << e << " " << capu;
      ++cases;
    }
  }
  EXPECT_EQ(cases, 4000);
}

// Below kTinyAngle the short series is the long one, bit for bit.
TEST(ModelTrigonometry, TinyAnglesTurnAsTheSmallAngleSeriesDoes) {
  for (int i = 0; i <= 20000; ++i) {
    const double d = model::kTinyAngle * std::pow(2.0, -40.0 * i / 20000) * (i % 2 ? -1 : 1);
    const model::SinVersine tiny = model::TinyAngleSinVersine(d);
    const model::SinVersine small = model::SmallAngleSinVersine(d);
    ASSERT_EQ(tiny.sin, small.sin) << d;
    ASSERT_EQ(tiny.versine, small.versine) << d;
  }
}

TEST(Sgp4, KeplerEndsAfterTenPassesWithTheLastIterateTerms) {
  // Past e = 1 there is no root for the iteration to settle on.
  const model::KeplerSolution k = model::SolveKepler(0.1, 1.2, 0.0);
  EXPECT_EQ(k.passes, 10);
  EXPECT_FALSE(k.converged);
  EXPECT_EQ(k.sinepw, std::sin(k.epw));
  EXPECT_EQ(k.cosepw, std::cos(k.epw));
  EXPECT_EQ(k.axn_sinepw, 1.2 * k.sinepw);
  EXPECT_EQ(k.axn_cosepw, 1.2 * k.cosepw);
}

TEST(Sgp4, KeplerNearAParabolaConvergesWithItsStepsCut) {
  // Uncut, the first Newton steps from capu overshoot by radians and ten
  // passes end far from the root.
  for (const double e : {0.97, 0.99, 0.999}) {
    for (const double capu : {0.001, 0.02, 0.1, -0.05, 3.0}) {
      SCOPED_TRACE(::testing::Message() << e << " " << capu);
      const model::KeplerSolution k = model::SolveKepler(capu, e, 0.0);
      ASSERT_TRUE(k.converged);
      EXPECT_NEAR(k.epw - e * k.sinepw, capu, 1e-11);
    }
  }
}

TEST(Sgp4, IncomingIflagChangesNothing) {
  ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  set.DeltaT = 720.0;
  ZvSatelliteData results[3];
  const int flags[3] = {0, 1, 7};
  for (int i = 0; i < 3; ++i) {
    results[i] = set;
    results[i].iflag = flags[i];
    sgp4(&results[i]);
    EXPECT_EQ(results[i].iflag, 0);
  }
  EXPECT_TRUE(testing_support::SameState(results[0], results[1]));
  EXPECT_TRUE(testing_support::SameState(results[0], results[2]));
}

TEST(Sgp4, KeepsNothingBetweenCalls) {
  const ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  const ZvSatelliteData first = At(set, 1000.0, sgp4);
  Elements other;
  other.revs_per_day = 14.2;
  other.bstar = 5e-4;
  At(RecordOf(other), 50.0, sgp4);
  EXPECT_TRUE(testing_support::SameState(first, At(set, 1000.0, sgp4)));
}

TEST(Sgp4, CircularOrbitTakesTheLimitOfSmallEccentricities) {
  Elements circular;
  circular.eccentricity = 0.0;
  circular.revs_per_day = 15.0;  // perigee near 560 km: the full drag terms
  const ZvSatelliteData set = RecordOf(circular);
  ASSERT_EQ(model::SimplifiedDragFlag(model::EpochTermsOf(set).recovery.aodp, 0.0), 0);
  Elements nearly = circular;
  nearly.eccentricity = 1e-9;
  for (const double tsince : {0.0, 1440.0, 14400.0}) {
    SCOPED_TRACE(tsince);
    const ZvSatelliteData r = At(set, tsince, sgp4);
    ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.xdot));
    // The eccentricity moves the position by about a * e = 7e-6 km.
    EXPECT_LT(Distance(r, At(RecordOf(nearly), tsince, sgp4)), 1e-4);
  }
}

TEST(Sgp4, ElementsOutsideTheDomainGiveNaN) {
  Elements base;
  struct Case {
    const char* what;
    void (*spoil)(ZvSatelliteData*);
  };
  const Case cases[] = {
      {"eo 1.2", [](ZvSatelliteData* r) { r->eo = 1.2; }},
      {"eo 1", [](ZvSatelliteData* r) { r->eo = 1.0; }},
      {"eo negative", [](ZvSatelliteData* r) { r->eo = -0.1; }},
      {"xno 0", [](ZvSatelliteData* r) { r->xno = 0.0; }},
      {"xno negative", [](ZvSatelliteData* r) { r->xno = -0.05; }},
      {"xincl NaN", [](ZvSatelliteData* r) { r->xincl = std::nan(""); }},
      {"bstar infinite", [](ZvSatelliteData* r) { r->bstar = INFINITY; }},
      {"xno absurd", [](ZvSatelliteData* r) { r->xno = 50.0; }},  // orbit inside the Earth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZvSatelliteData r = RecordOf(base);
    c.spoil(&r);
    const ZvSatelliteData out = At(r, 100.0, sgp4);
    EXPECT_TRUE(testing_support::AllNaN(out));
    EXPECT_EQ(out.iflag, 0);
  }
}

TEST(Sgp4, OrbitUsedUpByDragEndsAtTheCentre) {
  Elements heavy;
  heavy.revs_per_day = 16.0;
  heavy.bstar = 0.01;
  const ZvSatelliteData set = RecordOf(heavy);
  EXPECT_LT(testing_support::Radius(At(set, 1440.0, sgp4)), 6378.135 + 300);
  for (const double days : {10.0, 30.0, 1000.0}) {
    SCOPED_TRACE(days);
    EXPECT_TRUE(testing_support::AtCentreAtRest(At(set, days * 1440.0, sgp4)));
  }
}

TEST(Sgp4, NegativeEccentricityFromDragKeepsAPosition) {
  // A nearly circular orbit whose drag term takes e below zero within days.
  Elements circular;
  circular.eccentricity = 1e-6;
  circular.revs_per_day = 15.9;
  circular.bstar = 5e-4;
  const ZvSatelliteData set = RecordOf(circular);
  const model::EpochTerms epoch = model::EpochTermsOf(set);
  ASSERT_LT(set.eo - model::SecularUpdateOf(set, epoch, 2880.0).tempe, 0.0);
  const ZvSatelliteData r = At(set, 2880.0, sgp4);
  EXPECT_GT(testing_support::Radius(r), 6378.135 + 100);
  EXPECT_NEAR(testing_support::Speed(r), 7.8, 0.2);
}

// The models' own sine and cosine: within two half-ulps of 1 of the
// library's everywhere they serve, the library's itself past 1e5 rad.
TEST(ModelTrigonometry, SinCosStaysWithinAnUlpOfTheLibrary) {
  constexpr double kHalfPi = 1.5707963267948966;
  constexpr double kBound = 2.5e-16;
  auto check = [&](double x) {
    const model::SinCos sc = model::SinCosOf(x);
    ASSERT_NEAR(sc.sin, std::sin(x), kBound) << x;
    ASSERT_NEAR(sc.cos, std::cos(x), kBound) << x;
  };
  // Every quadrant's edges and middles, near and far from zero.
  for (const double k :
       {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, -1.0, -2.0, -3.0, 101.0, 4001.0, 63661.0, 636619.0}) {
    for (const double off : {0.0, 1e-12, -1e-12, 0.3, -0.3, 0.78, -0.78}) check(k * kHalfPi + off);
  }
  // A dense sweep over every magnitude the models meet.
  for (int i = 0; i < 200000; ++i) {
    const double x = std::pow(10.0, -8 + 14.0 * i / 200000) * (i % 2 ? -1 : 1);
    check(x);
  }
  for (const double x : {1.0e6, -2.5e7, 1.0e300}) {
    EXPECT_EQ(model::SinCosOf(x).sin, std::sin(x));
    EXPECT_EQ(model::SinCosOf(x).cos, std::cos(x));
  }
  EXPECT_TRUE(std::isnan(model::SinCosOf(std::numeric_limits<double>::quiet_NaN()).sin));
  EXPECT_TRUE(std::isnan(model::SinCosOf(std::numeric_limits<double>::infinity()).cos));
}

// A known sine and cosine turned by a small angle: those of the sum, for
// both series over their whole range (sums of dyadic angles are exact).
TEST(ModelTrigonometry, TurningByASmallAngleGivesTheSumsSineAndCosine) {
  for (int ia = -200; ia <= 200; ++ia) {
    const double a = ia / 32.0;
    const model::SinCos at{std::sin(a), std::cos(a)};
    for (int id = -64; id <= 64; ++id) {
      const double d = id / 256.0;  // up to the wide series' quarter radian
      const model::SinCos wide = model::TurnedBy(at, model::WideSmallAngleSinVersine(d));
      ASSERT_NEAR(wide.sin, std::sin(a + d), 3.5e-16) << a << " " << d;
      ASSERT_NEAR(wide.cos, std::cos(a + d), 3.5e-16) << a << " " << d;
      if (std::fabs(d) <= model::kSmallAngle) {
        const model::SinCos narrow = model::Turned(at, d);
        ASSERT_NEAR(narrow.sin, std::sin(a + d), 3.5e-16) << a << " " << d;
        ASSERT_NEAR(narrow.cos, std::cos(a + d), 3.5e-16) << a << " " << d;
      }
    }
  }
}

}  // namespace
}  // namespace tletrack
