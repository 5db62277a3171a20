#include <gtest/gtest.h>

#include <cmath>

#include "constants/model_constants.h"
#include "propagation/sgp_terms.h"
#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::At;
using testing_support::Distance;
using testing_support::Elements;
using testing_support::Radius;
using testing_support::RecordOf;
using testing_support::ReferenceSet;
using testing_support::Speed;

TEST(Sgp, AtTheEpochTheSecularUpdateGivesTheEpochValues) {
  const ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  const model::SgpEpoch epoch = model::SgpEpochOf(set);
  const model::SgpSecular s = model::SgpSecularOf(set, epoch, 0.0);
  EXPECT_EQ(s.a, epoch.ao);
  EXPECT_EQ(s.xnodes, set.xnodeo);
  EXPECT_EQ(s.omgas, set.omegao);
  EXPECT_EQ(s.xls, model::rem(epoch.xlo));
  EXPECT_FALSE(s.ran_out);
}

TEST(Sgp, MeanMotionDerivativesDoNotActAtTheEpoch) {
  const ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  ZvSatelliteData without_drag = set;
  without_drag.xndt2o = 0.0;
  without_drag.xndd6o = 0.0;
  EXPECT_TRUE(testing_support::SameState(At(set, 0.0, sgp), At(without_drag, 0.0, sgp)));
  // ...and do afterwards: the reference set's drag shortens the orbit.
  EXPECT_GT(Distance(At(set, 1440.0, sgp), At(without_drag, 1440.0, sgp)), 1.0);
}

TEST(Sgp, EccentricityNeverFallsBelowItsFloor) {
  Elements circular;
  circular.eccentricity = 0.0;
  circular.ndot2 = 0.0005;  // the orbit shrinks below its epoch perigee
  const ZvSatelliteData set = RecordOf(circular);
  const model::SgpEpoch epoch = model::SgpEpochOf(set);
  EXPECT_EQ(epoch.qo, epoch.ao);
  for (const double tsince : {0.0, 100.0, 1440.0}) {
    SCOPED_TRACE(tsince);
    const model::SgpSecular s = model::SgpSecularOf(set, epoch, tsince);
    EXPECT_LE(s.a, epoch.qo);
    EXPECT_EQ(s.e, 1.0e-12);
    const ZvSatelliteData r = At(set, tsince, sgp);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.zdot));
  }
  // Above the epoch perigee the eccentricity comes from a and qo.
  const ZvSatelliteData eccentric = RecordOf(Elements{});
  const model::SgpEpoch ep = model::SgpEpochOf(eccentric);
  const model::SgpSecular s = model::SgpSecularOf(eccentric, ep, 0.0);
  EXPECT_DOUBLE_EQ(s.e, 0.001);
}

TEST(Sgp, CutsNewtonCorrectionsToOneRadian) {
  struct Case {
    double tem5, cut;
  };
  const Case cases[] = {{1.5, 1.0},   {-3.0, -1.0}, {1.0, 1.0},
                        {-1.0, -1.0}, {0.3, 0.3},   {-0.7, -0.7}};
  for (const Case& c : cases) EXPECT_EQ(model::ClampedCorrection(c.tem5), c.cut) << c.tem5;
}

// The sine and cosine the iteration returns are those of its final iterate,
// to the few ulps its turned sines and cosines may stray: any earlier
// iterate lies a correction (at least 1e-12 but for a settled one) away.
::testing::AssertionResult OfFinalIterate(const model::SgpKepler& k) {
  constexpr double kFewUlps = 4.0e-16;
  const double sin_error = std::fabs(k.sineo1 - std::sin(k.eo1));
  const double cos_error = std::fabs(k.coseo1 - std::cos(k.eo1));
  if (sin_error <= kFewUlps && cos_error <= kFewUlps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "sine off by " << sin_error << ", cosine by " << cos_error;
}

TEST(Sgp, KeplerConvergesFromAFirstCorrectionOverOneRadian) {
  const double u = 0.5, axnsl = 0.0, aynsl = 0.9;
  // The first Newton step from eo1 = u would be -1.39 rad.
  const double first = -aynsl * std::cos(u) / (1 - std::sin(u) * aynsl);
  ASSERT_LT(first, -1.0);
  const model::SgpKepler k = model::SolveSgpKepler(u, axnsl, aynsl);
  EXPECT_LE(k.corrections, 10);
  const double residual = k.eo1 - axnsl * std::sin(k.eo1) + aynsl * std::cos(k.eo1) - u;
  EXPECT_LT(std::fabs(residual), 1e-11);
  EXPECT_TRUE(OfFinalIterate(k));
}

TEST(Sgp, KeplerStopsAfterTenCorrectionsWithTheFinalIterate) {
  const model::SgpKepler k = model::SolveSgpKepler(0.001, 0.999, 0.0);
  EXPECT_EQ(k.corrections, 10);
  EXPECT_TRUE(OfFinalIterate(k));
}

TEST(Sgp, PropagatesBeforeTheEpochWithNegativeAngles) {
  Elements e;
  e.node_deg = 1.0;
  e.perigee_deg = 1.0;
  e.mean_anomaly_deg = 1.0;
  const ZvSatelliteData set = RecordOf(e);
  const model::SgpEpoch epoch = model::SgpEpochOf(set);
  const model::SgpSecular s = model::SgpSecularOf(set, epoch, -10.0);
  EXPECT_LT(s.xls, 0.0);
  EXPECT_GT(s.xls, -model::kTwoPi);
  for (const double tsince : {-10.0, -1440.0, -14400.0}) {
    SCOPED_TRACE(tsince);
    const ZvSatelliteData r = At(set, tsince, sgp);
    // 15.5 rev/day: a = (xke/xno)^(2/3) = 6795 km, e = 0.001.
    EXPECT_NEAR(Radius(r), 6795, 30);
    EXPECT_NEAR(Speed(r), 7.7, 0.1);
  }
}

TEST(Sgp, ReferenceSetStaysCloseToSgp4) {
  const ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  for (const double tsince : {0.0, 360.0, 1440.0}) {
    SCOPED_TRACE(tsince);
    const ZvSatelliteData r = At(set, tsince, sgp);
    EXPECT_GT(Radius(r), 6378.135 + 150);
    EXPECT_LT(Radius(r), 6378.135 + 700);
    EXPECT_NEAR(Speed(r), 7.6, 0.3);
    EXPECT_LT(Distance(r, At(set, tsince, sgp4)), tsince == 0.0 ? 1.0 : 20.0);
  }
}

TEST(Sgp, IncomingIflagChangesNothingAndNothingIsKept) {
  const ZvSatelliteData set = ReferenceSet("TEST SAT SGP4");
  ZvSatelliteData a = set, b = set;
  a.DeltaT = b.DeltaT = 500.0;
  a.iflag = 0;
  b.iflag = 1;
  sgp(&a);
  At(RecordOf(Elements{}), 20.0, sgp);
  sgp(&b);
  EXPECT_TRUE(testing_support::SameState(a, b));
  EXPECT_EQ(a.iflag, 0);
  EXPECT_EQ(b.iflag, 0);
}

TEST(Sgp, ElementsOutsideTheDomainGiveNaN) {
  const auto spoilt = [](auto spoil) {
    ZvSatelliteData r = RecordOf(Elements{});
    spoil(&r);
    return At(r, 60.0, sgp);
  };
  EXPECT_TRUE(testing_support::AllNaN(spoilt([](ZvSatelliteData* r) { r->eo = 1.2; })));
  EXPECT_TRUE(testing_support::AllNaN(spoilt([](ZvSatelliteData* r) { r->xno = 0.0; })));
  EXPECT_TRUE(testing_support::AllNaN(spoilt([](ZvSatelliteData* r) { r->xndt2o = NAN; })));
  EXPECT_TRUE(testing_support::AllNaN(spoilt([](ZvSatelliteData* r) { r->xnodeo = INFINITY; })));
}

TEST(Sgp, MeanMotionRunOutByItsPolynomialEndsAtTheCentre) {
  Elements rising;
  rising.ndot2 = -0.01;  // n(t) = 15.5 - 0.02 t rev/day reaches zero after 775 days
  const ZvSatelliteData set = RecordOf(rising);
  EXPECT_FALSE(testing_support::AtCentreAtRest(At(set, 700 * 1440.0, sgp)));
  EXPECT_TRUE(testing_support::AtCentreAtRest(At(set, 800 * 1440.0, sgp)));
}

}  // namespace
}  // namespace tletrack
