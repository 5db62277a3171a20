#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "constants/model_constants.h"
#include "propagation/sgp8_terms.h"
#include "support/sgp8_family_checks.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using model::Sgp8Drag;
using model::Sgp8DragAt;
using model::Sgp8Epoch;
using namespace tletrack::testing_support;

// 88888 with a hundred times its drag: heavy enough for the full drag terms
// and a power law that runs out about 1997 minutes after epoch.
ZvSatelliteData HeavyDragSet() {
  ZvSatelliteData sat = ReferenceById(88888);
  sat.bstar *= 100;
  return sat;
}

ZvSatelliteData Sgp8At(const ZvSatelliteData& sat, double tsince) { return At(sat, tsince, sgp8); }

struct Fit {
  Sgp8Epoch epoch;
  Sgp8Drag drag;
};

Fit FitOf(const ZvSatelliteData& sat) {
  Fit fit{};
  EXPECT_TRUE(model::Sgp8EpochOf(sat, &fit.epoch));
  EXPECT_TRUE(model::Sgp8DragOf(fit.epoch, &fit.drag));
  return fit;
}

TEST(Sgp8Drag, SmallDragTakesSimplifiedBranchWithQuadraticMeanAnomaly) {
  ZvSatelliteData without_drag = ReferenceById(88888);
  without_drag.bstar = 0;
  for (const ZvSatelliteData& sat : {ReferenceById(88888), without_drag}) {
    const Fit fit = FitOf(sat);
    ASSERT_EQ(fit.drag.isimp, 1);
    const Sgp8Epoch& e = fit.epoch;
    const Sgp8DragAt at1 = model::Sgp8DragAtTsince(e, fit.drag, 500);
    const Sgp8DragAt at2 = model::Sgp8DragAtTsince(e, fit.drag, 1000);
    const double gain = at1.xn - e.xnodp;
    EXPECT_NEAR(at2.xn - e.xnodp, 2 * gain, 1e-9 * std::fabs(gain));
    EXPECT_NEAR(at2.z1, 4 * at1.z1, 1e-12 * std::fabs(at1.z1));
    EXPECT_NEAR(at1.z1, 0.5 * gain * 500, 1e-9 * std::fabs(at1.z1));
    const double edot = -(2.0 / 3.0) * e.xndtn * (1 - e.eo);
    EXPECT_NEAR(at1.em - e.eo, edot * 500, 1e-16);
    EXPECT_NEAR(at2.em - e.eo, edot * 1000, 1e-16);
  }
}

TEST(Sgp8Drag, HeavyDragTakesFullBranch) {
  const Fit fit = FitOf(HeavyDragSet());
  EXPECT_EQ(fit.drag.isimp, 0);
  EXPECT_GT(std::fabs(fit.epoch.xndtn * 1440), 0.00216);
}

TEST(Sgp8Drag, PowerLawReproducesEpochRates) {
  const Fit fit = FitOf(HeavyDragSet());
  const Sgp8Epoch& e = fit.epoch;
  const double h = 0.01;
  const Sgp8DragAt before = model::Sgp8DragAtTsince(e, fit.drag, -h);
  const Sgp8DragAt after = model::Sgp8DragAtTsince(e, fit.drag, h);
  EXPECT_NEAR((after.xn - before.xn) / (2 * h), e.xndt, 1e-6 * std::fabs(e.xndt));
  EXPECT_NEAR((after.em - before.em) / (2 * h), fit.drag.edot, 1e-6 * std::fabs(fit.drag.edot));
  // z1 is the integral of the mean-motion gain, so its rate is xn - xnodp.
  const double t = 900;
  const Sgp8DragAt lo = model::Sgp8DragAtTsince(e, fit.drag, t - h);
  const Sgp8DragAt mid = model::Sgp8DragAtTsince(e, fit.drag, t);
  const Sgp8DragAt hi = model::Sgp8DragAtTsince(e, fit.drag, t + h);
  EXPECT_NEAR((hi.z1 - lo.z1) / (2 * h), mid.xn - e.xnodp, 1e-8 * std::fabs(mid.xn - e.xnodp));
}

TEST(Sgp8Drag, EpochGivesEpochMeanMotionAndEccentricity) {
  for (const ZvSatelliteData& sat : {ReferenceById(88888), HeavyDragSet()}) {
    const Fit fit = FitOf(sat);
    const Sgp8DragAt at = model::Sgp8DragAtTsince(fit.epoch, fit.drag, 0);
    EXPECT_EQ(at.xn, fit.epoch.xnodp);
    EXPECT_EQ(at.em, fit.epoch.eo);
    EXPECT_EQ(at.z1, 0.0);
  }
}

TEST(Sgp8Drag, RunOutPowerLawIsContinuousWithItsLimit) {
  const Fit fit = FitOf(HeavyDragSet());
  const Sgp8Drag& d = fit.drag;
  ASSERT_GT(d.ggamma, 0);
  ASSERT_GT(d.pp, 0);
  ASSERT_GT(d.qq, 0);
  const double t_end = 1 / d.ggamma;
  const Sgp8DragAt limit = model::Sgp8DragAtTsince(fit.epoch, d, t_end + 1);
  const Sgp8DragAt later = model::Sgp8DragAtTsince(fit.epoch, d, t_end + 101);
  EXPECT_DOUBLE_EQ(limit.xn, fit.epoch.xnodp + d.xnd);
  EXPECT_DOUBLE_EQ(limit.em, fit.epoch.eo + d.ed);
  EXPECT_EQ(later.xn, limit.xn);
  EXPECT_EQ(later.em, limit.em);
  EXPECT_NEAR(later.z1 - limit.z1, d.xnd * 100, 1e-12);
  // Approaching the end from before, each value closes in on the limit;
  // slowly, as the base to the power pp.
  double previous_gap = INFINITY;
  for (const double base : {1e-3, 1e-6, 1e-9, 1e-12}) {
    const double t = (1 - base) / d.ggamma;
    const Sgp8DragAt near = model::Sgp8DragAtTsince(fit.epoch, d, t);
    const double gap = std::fabs(near.xn - limit.xn);
    EXPECT_LT(gap, previous_gap);
    previous_gap = gap;
    EXPECT_NEAR(near.em, limit.em, 2 * std::fabs(d.ed) * std::pow(base, d.qq));
    const double z1_limit = limit.z1 - d.xnd * (t_end + 1 - t);
    EXPECT_NEAR(near.z1, z1_limit, 1e-9 + std::fabs(d.xnd * d.ovgpp) * base);
  }
  EXPECT_LT(previous_gap, 1e-2 * std::fabs(d.xnd));
}

// A circular orbit makes psdtps^2/eta2 0/0; its limit must join the fit of
// barely eccentric orbits, and the position must be finite.
TEST(Sgp8Drag, CircularOrbitTakesTheLimitOfNearlyCircularOnes) {
  ZvSatelliteData circular = HeavyDragSet();
  circular.eo = 0;
  ZvSatelliteData nearly = circular;
  nearly.eo = 1e-9;
  const Fit c = FitOf(circular);
  const Fit n = FitOf(nearly);
  EXPECT_NEAR(c.drag.pp, n.drag.pp, 1e-7 * std::fabs(n.drag.pp));
  EXPECT_NEAR(c.drag.ggamma, n.drag.ggamma, 1e-7 * std::fabs(n.drag.ggamma));
  EXPECT_NEAR(c.drag.qq, n.drag.qq, 1e-7 * std::fabs(n.drag.qq));
  EXPECT_NEAR(c.drag.xnd, n.drag.xnd, 1e-7 * std::fabs(n.drag.xnd));
  const ZvSatelliteData pc = Sgp8At(circular, 1440);
  const ZvSatelliteData pn = Sgp8At(nearly, 1440);
  EXPECT_TRUE(AllFinite(pc));
  EXPECT_NEAR(pc.x, pn.x, 1e-3);
  EXPECT_NEAR(pc.y, pn.y, 1e-3);
  EXPECT_NEAR(pc.z, pn.z, 1e-3);
}

// With no eccentricity and the perigee at the node, drag and J3 give no
// eccentricity rate at epoch, and a power law cannot start from a zero rate:
// the fit divides by edot*ggamma = 0, so the set has no usable position.
TEST(Sgp8Drag, EccentricityFitWithoutARateIsUnusable) {
  ZvSatelliteData set = HeavyDragSet();
  set.eo = 0;
  set.omegao = 0;
  Sgp8Epoch epoch{};
  ASSERT_TRUE(model::Sgp8EpochOf(set, &epoch));
  Sgp8Drag drag{};
  EXPECT_FALSE(model::Sgp8DragOf(epoch, &drag));
  EXPECT_EQ(drag.edot, 0.0);
  EXPECT_TRUE(AllNaN(Sgp8At(set, 100)));
  // The same orbit with ordinary drag takes the linear branch and is fine.
  set.bstar = ReferenceById(88888).bstar;
  EXPECT_TRUE(AllFinite(Sgp8At(set, 100)));
}

TEST(Sgp8Kepler, StopsAtOnceWhenFirstChangeIsWithinTolerance) {
  const model::Sgp8Kepler k = model::SolveSgp8Kepler(1.234, 0);
  EXPECT_EQ(k.passes, 1);
  EXPECT_EQ(k.sine, std::sin(1.234));
  EXPECT_EQ(k.zc5, 1.0);
}

TEST(Sgp8Kepler, ConvergesToTheEccentricAnomaly) {
  for (const double em : {0.0086731, 0.3, 0.7318036}) {
    for (const double xmam : {-3.0, -0.5, 0.2, 1.9, 3.1}) {
      const model::Sgp8Kepler k = model::SolveSgp8Kepler(xmam, em);
      EXPECT_LT(k.passes, model::kKeplerPasses);
      const double cape = std::atan2(k.sine, k.cose);
      EXPECT_NEAR(std::remainder(cape - em * k.sine - xmam, model::kTwoPi), 0, 1e-11)
          << "em " << em << " xmam " << xmam;
      EXPECT_DOUBLE_EQ(k.zc5, 1 / (1 - em * k.cose));
    }
  }
}

TEST(Sgp8Kepler, NearAParabolaConvergesWithItsStepsCut) {
  for (const double em : {0.97, 0.99, 0.999}) {
    for (const double xmam : {0.001, 0.04, 0.1, -0.04, 3.0}) {
      SCOPED_TRACE(::testing::Message() << em << " " << xmam);
      const model::Sgp8Kepler k = model::SolveSgp8Kepler(xmam, em);
      ASSERT_TRUE(k.converged);
      EXPECT_NEAR(std::atan2(k.sine, k.cose) - em * k.sine, xmam, 1e-11);
    }
  }
}

TEST(Sgp8Kepler, StopsAfterTenEvaluations) {
  // Just past a parabola Kepler's equation has no root near perigee.
  const double xmam = 0.01;
  const double em = 1.001;
  const model::Sgp8Kepler k = model::SolveSgp8Kepler(xmam, em);
  EXPECT_EQ(k.passes, 10);
  EXPECT_FALSE(k.converged);
  EXPECT_NEAR(k.sine * k.sine + k.cose * k.cose, 1, 1e-15);
  EXPECT_DOUBLE_EQ(k.zc5, 1 / (1 - em * k.cose));
  const double cape = std::atan2(k.sine, k.cose);
  EXPECT_GT(std::fabs(cape - em * k.sine - xmam), 1e-12);
}

TEST(Sgp8G10, ReducesIntoHalfOpenHalfTurn) {
  const double two_pi = model::kTwoPi;
  const struct {
    double raw, reduced;
  } cases[] = {
      {-0.1, -0.1},
      {6.2, 6.2 - two_pi},
      {-7.0, -7.0 + two_pi},
      {-20.0, -20.0 + 3 * two_pi},
      {3.5, 3.5 - two_pi},
      {0.0, 0.0},
      {model::kPi, model::kPi},
      {-model::kPi, model::kPi},
      {2.0, 2.0},
  };
  for (const auto& c : cases) {
    const double g10 = model::ReduceG10(c.raw);
    EXPECT_NEAR(g10, c.reduced, 1e-14) << c.raw;
    EXPECT_GT(g10, -model::kPi) << c.raw;
    EXPECT_LE(g10, model::kPi) << c.raw;
  }
}

TEST(Sgp8, SetsIflagAndWritesKilometres) {
  ZvSatelliteData sat = ReferenceById(88888);
  sat.iflag = 0;
  sat.DeltaT = 0;
  sgp8(&sat);
  EXPECT_EQ(sat.iflag, 1);
  // 16.06 revolutions a day: about 270 km above a 6378 km earth.
  EXPECT_GT(Radius(sat), kEarthRadiusKm + 200);
  EXPECT_LT(Radius(sat), kEarthRadiusKm + 400);
  const double speed = std::sqrt(sat.xdot * sat.xdot + sat.ydot * sat.ydot + sat.zdot * sat.zdot);
  EXPECT_NEAR(speed, 7.74, 0.05);
}

TEST(Sgp8, VelocityIsTheRateOfThePosition) {
  // Drag's slow change of the mean orbit is left out of the velocity, so
  // this holds for ordinary drag only.
  for (const double t : {0.0, 700.0, 1440.0}) {
    ExpectVelocityIsRateOfPosition(ReferenceById(88888), sgp8, t, 2e-4);
  }
}

TEST(Sgp8, PositionContinuousAcrossTrueAnomalyWrap) {
  // Two revolutions in steps of 0.1 minute cross apogee, where fm wraps from
  // pi to -pi, and the wrap of the mean anomaly; a jump of g10 by 2 pi there
  // would move the satellite by kilometres.
  const ZvSatelliteData sat = ReferenceById(88888);
  double t = 0;
  ZvSatelliteData previous = Sgp8At(sat, t);
  for (int i = 0; i < 2000; ++i) {
    t += 0.1;
    const ZvSatelliteData p = Sgp8At(sat, t);
    EXPECT_NEAR(p.x, previous.x + 3 * (previous.xdot + p.xdot), 0.01) << t;
    EXPECT_NEAR(p.y, previous.y + 3 * (previous.ydot + p.ydot), 0.01) << t;
    EXPECT_NEAR(p.z, previous.z + 3 * (previous.zdot + p.zdot), 0.01) << t;
    previous = p;
  }
}

TEST(Sgp8Family, SetsOutsideTheDomainGiveInvalidOutputs) {
  const struct {
    const char* what;
    void (*spoil)(ZvSatelliteData*);
  } cases[] = {
      {"eccentricity 1", [](ZvSatelliteData* s) { s->eo = 1; }},
      {"eccentricity above 1", [](ZvSatelliteData* s) { s->eo = 1.5; }},
      {"negative eccentricity", [](ZvSatelliteData* s) { s->eo = -0.01; }},
      {"zero mean motion", [](ZvSatelliteData* s) { s->xno = 0; }},
      {"negative mean motion", [](ZvSatelliteData* s) { s->xno = -0.07; }},
      {"NaN inclination", [](ZvSatelliteData* s) { s->xincl = NAN; }},
      {"NaN node", [](ZvSatelliteData* s) { s->xnodeo = NAN; }},
      {"infinite drag", [](ZvSatelliteData* s) { s->bstar = INFINITY; }},
      {"NaN time", [](ZvSatelliteData* s) { s->DeltaT = NAN; }},
      {"retrograde equatorial", [](ZvSatelliteData* s) { s->xincl = model::kPi; }},
  };
  const struct {
    int sat_id;
    void (*model)(ZvSatelliteData*);
  } models[] = {{88888, sgp8}, {11801, sdp8}};
  for (const auto& m : models) {
    for (const auto& c : cases) {
      ZvSatelliteData sat = ReferenceById(m.sat_id);
      sat.DeltaT = 100;
      c.spoil(&sat);
      m.model(&sat);
      EXPECT_TRUE(AllNaN(sat)) << m.sat_id << ": " << c.what;
    }
  }
}

TEST(Sgp8Family, OrbitPastTheModelsReachLeavesTheOrigin) {
  // Long before epoch SGP8's linear mean motion for 88888 falls below zero
  // and SDP8's eccentricity for 11801 passes 1; long after it both
  // eccentricities pass -1.
  const struct {
    int sat_id;
    void (*model)(ZvSatelliteData*);
    double tsince;
  } cases[] = {
      {88888, sgp8, -2.0e7},
      {88888, sgp8, 4.0e7},
      {11801, sdp8, -2.0e5},
      {11801, sdp8, 2.0e6},
  };
  for (const auto& c : cases) {
    const ZvSatelliteData sat = At(ReferenceById(c.sat_id), c.tsince, c.model);
    EXPECT_TRUE(AtCentreAtRest(sat)) << c.sat_id << " " << c.tsince;
  }
}

// The model's own values for 88888, not published ones. They were checked
// against an independent transcription of the model, against SGP4 for the
// same set (0.12 km apart at epoch, 3.5 km after a day; 0.12 km throughout
// without drag) and for radius, energy and inclination; kept to catch
// changes.
TEST(Sgp8, ReferenceSetRegression) {
  const StateRow rows[] = {
      {0, 2328.87282615, -5995.21249923, 1720.04976401, 2.912106797, -0.983539385, -7.090815141},
      {360, 2456.04610617, -6071.90487925, 1222.84015676, 2.679361993, -0.448207756, -7.228885792},
      {720, 2567.68493042, -6112.40874349, 713.29089468, 2.439924365, 0.098941405, -7.320188117},
      {1080, 2663.49581705, -6115.18152307, 194.62548866, 2.195250838, 0.654539493, -7.363089792},
      {1440, 2743.29448835, -6078.90660714, -329.74127901, 1.946805870, 1.215008781, -7.356255632},
  };
  for (const StateRow& row : rows) {
    ExpectState(Sgp8At(ReferenceById(88888), row.tsince), row, 1e-6, 1e-9);
  }
}

TEST(Sgp8Family, PropagationEntryRunsItByCodeAndReportsItsStates) {
  // Clock times one day after the epochs 1980 day 275.98708465 (88888) and
  // 1980 day 230.29629788 (11801).
  const std::int64_t day_after_88888 = 315532800 + 275 * 86400 + 85284;
  const std::int64_t day_after_11801 = 315532800 + 230 * 86400 + 25600;
  const std::int64_t decades = 4000000000;
  const struct {
    int sat_id, tracker;
    void (*model)(ZvSatelliteData*);
    double eo;
    std::int64_t TimeT;
    EvaluationStatus status;
  } cases[] = {
      {88888, kTrackerSgp8, sgp8, 0.0086731, day_after_88888, EvaluationStatus::ok},
      {88888, kTrackerSgp8, sgp8, 0.0086731, day_after_88888 + decades, EvaluationStatus::decayed},
      {88888, kTrackerSgp8, sgp8, 1.5, day_after_88888, EvaluationStatus::invalid},
      {11801, kTrackerSdp8, sdp8, 0.7318036, day_after_11801, EvaluationStatus::ok},
      {11801, kTrackerSdp8, sdp8, 0.7318036, day_after_11801 + decades, EvaluationStatus::decayed},
      {11801, kTrackerSdp8, sdp8, 1.5, day_after_11801, EvaluationStatus::invalid},
  };
  for (const auto& c : cases) {
    ZvSatelliteData set = ReferenceById(c.sat_id);
    set.tracker = c.tracker;
    set.eo = c.eo;
    ZvSatelliteData viewed = set;
    viewed.TimeT = c.TimeT;
    viewed.iflag = 1;
    Viewpoint(&viewed);
    EXPECT_EQ(StatusOf(viewed), c.status) << c.sat_id << " " << StatusText(StatusOf(viewed));
    EXPECT_EQ(viewed.iflag, 0);
    if (c.status != EvaluationStatus::ok) continue;
    EXPECT_NEAR(viewed.DeltaT, 1440, 0.01);
    const ZvSatelliteData direct = At(set, viewed.DeltaT, c.model);
    EXPECT_TRUE(SameState(viewed, direct)) << c.sat_id;
  }
}

TEST(Sgp8, EveryNearEarthCatalogSetEvaluatesAboveTheSurface) {
  ExpectCatalogAboveSurfaceAtEpoch(kTrackerSgp4, sgp8, 800);
}

}  // namespace
}  // namespace tletrack
