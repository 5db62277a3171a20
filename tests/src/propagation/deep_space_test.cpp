// dpinit, dpsec and dpper on their own: resonance selection, the integrator's
// walk, the fold and the Lyddane form, the reuse of periodic terms and the
// independence of one propagation from the ones before it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "propagation/deep_space.h"
#include "support/deep_space_sets.h"

namespace tletrack {
namespace {

using deep::DeepSpaceState;
using namespace deep_testing;

constexpr double kPi = 3.141592653589793;

// The neighbouring double above x. With Down it places a value the smallest possible step beyond a
// bound, which tells < from <=; the far target only gives the direction.
double Up(double x) { return std::nextafter(x, 1.0e9); }
double Down(double x) { return std::nextafter(x, -1.0e9); }

// ---- Resonance selection ------------------------------------------------

TEST(DeepSpaceInit, SelectsResonanceByMeanMotionBandAndEccentricity) {
  struct Case {
    const char* what;
    double xnq, eo;
    double iresfl, isynfl;
  };
  // As periods, the 24-hour band runs from 2 pi / 0.0052359877 = 1200 to 1800 minutes with both
  // ends out. The 12-hour band runs from about 680 to 761 minutes with both ends in, and also
  // needs e >= 0.5. iresfl marks either resonance, isynfl only the 24-hour one.
  const std::vector<Case> cases = {
      {"24-hour lower end is excluded", 0.0034906585, 0.001, 0, 0},
      {"just above the 24-hour lower end", Up(0.0034906585), 0.001, 1, 1},
      {"just below the 24-hour upper end", Down(0.0052359877), 0.001, 1, 1},
      {"24-hour upper end is excluded", 0.0052359877, 0.001, 0, 0},
      {"24-hour needs no eccentricity", 0.0044, 0.7, 1, 1},
      {"12-hour lower end is included", 0.00826, 0.6, 1, 0},
      {"just below the 12-hour band", Down(0.00826), 0.6, 0, 0},
      {"12-hour upper end is included", 0.00924, 0.6, 1, 0},
      {"just above the 12-hour band", Up(0.00924), 0.6, 0, 0},
      {"12-hour with e exactly 0.5", 0.0087, 0.5, 1, 0},
      {"12-hour with e just below 0.5", 0.0087, Down(0.5), 0, 0},
      {"12-hour period, near-circular", 0.0087, 0.01, 0, 0},
      {"between the bands", 0.007, 0.7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZvSatelliteData k = Elements(55, 40, c.eo, 270, 10, c.xnq / kRevPerDay);
    DeepSpaceState st{};
    // The exact xnq goes in as an argument, because dividing by kRevPerDay for the record and
    // converting back could shift it by a rounding step, enough to cross a bound.
    Init(&st, &k, c.xnq);
    EXPECT_EQ(st.iresfl, c.iresfl);
    EXPECT_EQ(st.isynfl, c.isynfl);
    if (c.iresfl != 0) {
      // The integrator starts at the epoch.
      EXPECT_EQ(st.atime, 0.0);
      EXPECT_EQ(st.xni, c.xnq);
      EXPECT_EQ(st.xli, st.xlamo);
      EXPECT_EQ(st.xfact, st.bfact - c.xnq);
      // The integrator moves in steps of half a day, in minutes, either way from the epoch; step2
      // is 720 * 720 / 2, the factor of the second-order term.
      EXPECT_EQ(st.stepp, 720.0);
      EXPECT_EQ(st.stepn, -720.0);
      EXPECT_EQ(st.step2, 259200.0);
    }
  }
}

// The eccentricity functions of the 12-hour resonance, typed from their
// tables; eqsq = eq*eq and eoc = eq*eqsq as the model forms them.
double G211Low(double e) { return 3.616 - 13.247 * e + 16.29 * (e * e); }
// Used above 0.65. At 0.65 it gives about 1.8896 against 1.8880 from G211Low, a gap just wide
// enough for the 1e-3 check that tells the two forms apart.
double G211High(double e) {
  return -72.099 + 331.819 * e - 508.738 * (e * e) + 266.724 * (e * (e * e));
}
double G520Low(double e) {
  return -532.114 + 3017.977 * e - 5740 * (e * e) + 3708.276 * (e * (e * e));
}
// The middle of three ranges, 0.65 < e <= 0.715; G520Cubic takes over beyond it.
double G520Quadratic(double e) { return 1464.74 - 4664.75 * e + 3763.64 * (e * e); }
double G520Cubic(double e) {
  return -5149.66 + 29936.92 * e - 54087.36 * (e * e) + 31324.56 * (e * (e * e));
}
double G533Low(double e) {
  return -919.2277 + 4988.61 * e - 9064.77 * (e * e) + 5542.21 * (e * (e * e));
}
double G533High(double e) {
  return -37995.78 + 161616.52 * e - 229838.2 * (e * e) + 109377.94 * (e * (e * e));
}
double G521Low(double e) {
  return -822.71072 + 4568.6173 * e - 8491.4146 * (e * e) + 5337.524 * (e * (e * e));
}
double G521High(double e) {
  return -51752.104 + 218913.95 * e - 309468.16 * (e * e) + 146349.42 * (e * (e * e));
}
double G532Low(double e) {
  return -853.666 + 4690.25 * e - 8624.77 * (e * e) + 5341.4 * (e * (e * e));
}
double G532High(double e) {
  return -40023.88 + 170470.89 * e - 242699.48 * (e * e) + 115605.82 * (e * (e * e));
}

TEST(DeepSpaceInit, SwitchesHalfDayEccentricityFunctionsAtTheirBounds) {
  struct Case {
    const char* what;
    double eq;
    double DeepSpaceState::*g;
    double (*expected)(double);
    double (*other)(double);  // the form on the other side of the bound
  };
  const std::vector<Case> cases = {
      {"g211 at 0.65 keeps the first form", 0.65, &DeepSpaceState::g211, G211Low, G211High},
      {"g211 above 0.65", Up(0.65), &DeepSpaceState::g211, G211High, G211Low},
      {"g520 at 0.65 keeps the first form", 0.65, &DeepSpaceState::g520, G520Low, G520Quadratic},
      {"g520 above 0.65 is quadratic", Up(0.65), &DeepSpaceState::g520, G520Quadratic, G520Low},
      {"g520 at 0.715 is quadratic", 0.715, &DeepSpaceState::g520, G520Quadratic, G520Cubic},
      {"g520 above 0.715 is cubic", Up(0.715), &DeepSpaceState::g520, G520Cubic, G520Quadratic},
      {"g533 below 0.7", Down(0.7), &DeepSpaceState::g533, G533Low, G533High},
      {"g533 at 0.7 takes the second form", 0.7, &DeepSpaceState::g533, G533High, G533Low},
      {"g521 below 0.7", Down(0.7), &DeepSpaceState::g521, G521Low, G521High},
      {"g521 at 0.7 takes the second form", 0.7, &DeepSpaceState::g521, G521High, G521Low},
      {"g532 below 0.7", Down(0.7), &DeepSpaceState::g532, G532Low, G532High},
      {"g532 at 0.7 takes the second form", 0.7, &DeepSpaceState::g532, G532High, G532Low},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 2.006 revolutions a day is about 0.00875 radians a minute, inside the 12-hour band, and no
    // eq in the table is below 0.5, so the half-day branch that sets these coefficients is taken.
    ZvSatelliteData k = Elements(63.4, 40, c.eq, 270, 10, 2.006);
    DeepSpaceState st{};
    Init(&st, &k);
    ASSERT_EQ(st.iresfl, 1.0);
    ASSERT_EQ(st.isynfl, 0.0);
    EXPECT_DOUBLE_EQ(st.*c.g, c.expected(c.eq));
    // The two forms must be told apart for the check to mean anything.
    EXPECT_GT(std::fabs(c.expected(c.eq) - c.other(c.eq)), 1e-3);
  }
}

TEST(DeepSpaceInit, EpochValuesDoNotDependOnTheEvaluationTime) {
  ZvSatelliteData k = CatalogSet(kMolniya1_53);
  DeepSpaceState a, b;
  // Two clock times decades apart share one epoch. Had TimeT entered the sidereal angle thgr, the
  // starting resonance angle xlamo would differ between the runs.
  k.TimeT = 0;
  Init(&a, &k);
  k.TimeT = 1'516'000'000;  // the catalogue's month
  Init(&b, &k);
  EXPECT_EQ(a.ds50, b.ds50);
  EXPECT_EQ(a.thgr, b.thgr);
  EXPECT_EQ(k.ds50, a.ds50);  // the record receives the epoch's day count
  EXPECT_EQ(a.xlamo, b.xlamo);
  EXPECT_GE(a.thgr, 0.0);
  EXPECT_LT(a.thgr, 2 * kPi);
}

// ---- Equatorial epochs ----------------------------------------------------

TEST(DeepSpaceInit, DropsNodeRateBelowThreeDegrees) {
  // The node rate involves a division by sin i, which grows without limit towards the equator, so
  // below 3 degrees (0.0524 rad) it is set to 0. The two inclinations lie on either side of that
  // limit.
  for (const double incl_deg : {2.9, 3.1}) {
    SCOPED_TRACE(incl_deg);
    ZvSatelliteData k = Elements(incl_deg, 40, 0.001, 270, 10, 1.0027);
    DeepSpaceState st{};
    Init(&st, &k);
    if (incl_deg < 3) {
      EXPECT_EQ(st.ssh, 0.0);
      EXPECT_EQ(st.sh, 0.0);
    } else {
      EXPECT_NE(st.ssh, 0.0);
    }
  }
}

TEST(DeepSpaceInit, ZeroInclinationTakesTheLimitOfATinyOne) {
  ZvSatelliteData flat = CatalogSet(kGoes16);
  // At exactly 0 a division by sin i has no finite value, and a NaN would spread into the later
  // elements. The tilt of 1e-9 rad stands for the limit while keeping sin i nonzero.
  flat.xincl = 0.0;
  ZvSatelliteData tilted = flat;
  tilted.xincl = 1e-9;
  DeepSpaceState a, b;
  Init(&a, &flat);
  Init(&b, &tilted);
  EXPECT_EQ(a.ssh, 0.0);
  for (const double DeepSpaceState::*rate :
       {&DeepSpaceState::sse, &DeepSpaceState::ssi, &DeepSpaceState::ssl, &DeepSpaceState::ssg}) {
    ASSERT_TRUE(std::isfinite(a.*rate));
    EXPECT_NEAR(a.*rate, b.*rate, 1e-6 * std::fabs(b.*rate) + 1e-18);
  }
  EXPECT_TRUE(std::isfinite(a.del1) && std::isfinite(a.xlamo) && std::isfinite(a.bfact));
}

// ---- The secular terms and the integrator --------------------------------

TEST(DeepSpaceSecular, NonResonantOrbitKeepsItsMeanMotion) {
  ZvSatelliteData k = CatalogSet(kGpsBiir10);
  DeepSpaceState st{};
  Init(&st, &k);
  ASSERT_EQ(st.iresfl, 0.0);
  const double t = 5000;
  const MeanElements e = Secular(&st, k, t);
  // Without resonance the integrator plays no part: xn is returned unchanged and the other
  // elements move in a straight line, one product and one sum, so exact equality can be asked for.
  EXPECT_EQ(e.xn, st.xnq);
  EXPECT_EQ(e.xll, k.xmo + st.ssl * t);
  EXPECT_EQ(e.em, k.eo + st.sse * t);
  EXPECT_EQ(e.xinc, k.xincl + st.ssi * t);
}

TEST(DeepSpaceSecular, AtTheEpochAResonantOrbitTakesNoStep) {
  for (const int id : {kGoes16, kMolniya1_53}) {
    SCOPED_TRACE(id);
    ZvSatelliteData k = CatalogSet(id);
    DeepSpaceState st{};
    Init(&st, &k);
    ASSERT_EQ(st.iresfl, 1.0);
    const MeanElements e = Secular(&st, k, 0.0);
    EXPECT_EQ(st.atime, 0.0);
    EXPECT_EQ(st.ft, 0.0);
    EXPECT_EQ(e.xn, st.xnq);
    EXPECT_EQ(st.xl, st.xlamo);
    // Either resonance angle, unwound at the epoch, gives back the epoch's
    // mean anomaly (xl + 2 temp for 12 hours, xl - omgasm + temp for 24).
    EXPECT_NEAR(e.xll, k.xmo, 1e-12);
  }
}

TEST(DeepSpaceSecular, IntegratorStopsWithinOneStepOfTheRequestedTime) {
  struct Case {
    double t, atime, ft, delt;
  };
  // atime is t cut towards zero to a multiple of 720, and ft is the rest: 1000 gives 720 + 280 and
  // -1000 gives -720 - 280. At 719.5 no full step fits, yet delt already carries the direction.
  const std::vector<Case> cases = {
      {1440, 1440, 0, 720},  // an exact multiple lands on t
      {-1440, -1440, 0, -720},        {1000, 720, 280, 720},
      {-1000, -720, -280, -720},  // before the epoch, steps of -720
      {719.5, 0, 719.5, 720},         {-719.5, 0, -719.5, -720},
      {30 * 1440, 30 * 1440, 0, 720},
  };
  for (const int id : {kGoes16, kMolniya1_53}) {
    ZvSatelliteData k = CatalogSet(id);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << id << " t=" << c.t);
      DeepSpaceState st{};
      Init(&st, &k);
      const MeanElements e = Secular(&st, k, c.t);
      EXPECT_EQ(st.atime, c.atime);
      EXPECT_EQ(st.ft, c.ft);
      EXPECT_EQ(st.delt, c.delt);
      // The resonance moves the mean motion, but only a little.
      EXPECT_NE(e.xn, st.xnq);
      // Even in the rows with atime 0 the mean motion changes, because the remainder ft is bridged
      // by a series from the last point reached.
      EXPECT_NEAR(e.xn, st.xnq, 1e-3 * st.xnq);
    }
  }
}

TEST(DeepSpaceSecular, IntegratorContinuesOrRestartsFromWhereItStands) {
  struct Case {
    double first, second;
    bool same_as_fresh;  // false: stepped back, arithmetic differs a little
    double atime;
  };
  // The first call to 2000 leaves the integrator at 1440. From there 1500 needs no step, 800 lies
  // before 1440 and costs one step back, and 700 lies before 720 as well, which leads down to the
  // epoch.
  const std::vector<Case> cases = {
      {2000, 1500, true, 1440},  // carries on from 1440
      {2000, 700, true, 0},      // steps back to the epoch, then restarts
      {2000, -700, true, 0},     // other side of the epoch: restart
      {-2000, -1500, true, -1440}, {-2000, 100, true, 0},
      {2000, 800, false, 720},  // one step back to 720
  };
  ZvSatelliteData k = CatalogSet(kMolniya1_53);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
    DeepSpaceState walked, fresh;
    Init(&walked, &k);
    Secular(&walked, k, c.first);
    const MeanElements w = Secular(&walked, k, c.second);
    Init(&fresh, &k);
    const MeanElements f = Secular(&fresh, k, c.second);
    EXPECT_EQ(walked.atime, c.atime);
    if (c.same_as_fresh) {
      EXPECT_EQ(w.xn, f.xn);
      EXPECT_EQ(w.xll, f.xll);
    } else {
      // A step back is not the exact inverse of a step forward, since the derivatives are taken at
      // the other end. The required difference also proves that the state stepped back and did not
      // restart.
      EXPECT_NE(w.xll, f.xll);
      EXPECT_NEAR(w.xn, f.xn, 1e-10);
      EXPECT_NEAR(w.xll, f.xll, 1e-8);
    }
  }
}

TEST(DeepSpaceSecular, FoldsANegativeInclination) {
  ZvSatelliteData k = CatalogSet(kRbspB);
  DeepSpaceState st{};
  Init(&st, &k);
  // With the rate set below, xincl + ssi * t comes to xincl - 2 * xincl = -xincl. The fold returns
  // +xincl and turns the node by pi and the perigee argument by -pi, which describes the same
  // orbit.
  const double t = 1000;
  // Drive the inclination through zero: twice the epoch value in t.
  st.ssi = -2 * k.xincl / t;
  const MeanElements e = Secular(&st, k, t);
  EXPECT_GT(e.xinc, 0.0);
  EXPECT_NEAR(e.xinc, k.xincl, 1e-15);
  EXPECT_NEAR(e.xnodes, k.xnodeo + st.ssh * t + kPi, 1e-12);
  EXPECT_NEAR(e.omgasm, k.omegao + st.ssg * t - kPi, 1e-12);
}

TEST(DeepSpaceSecular, AbsurdlyDistantTimeGivesNoResultInsteadOfStalling) {
  ZvSatelliteData k = CatalogSet(kMolniya1_53);
  DeepSpaceState st{};
  Init(&st, &k);
  // Reaching 1e15 minutes would take about 1.4e12 steps of 720. NaN gives the caller a result to
  // test for in place of a call that practically never returns.
  const MeanElements e = Secular(&st, k, 1.0e15);
  EXPECT_TRUE(std::isnan(e.xn));
  EXPECT_TRUE(std::isnan(e.xll));
}

// ---- The periodic terms ----------------------------------------------------

struct Periodic {
  double em, xinc, omgasm, xnodes, xll;
};

// dpper has no time argument and works at the time Secular left in the state, so Secular has to
// run first. A NaN xnodes_in, the default, keeps the secular node; a number replaces it, which
// lets a test choose the node's revolution.
Periodic PeriodicAt(DeepSpaceState* st, const ZvSatelliteData& k, double t,
                    double xnodes_in = NAN) {
  const MeanElements s = Secular(st, k, t);
  Periodic p{s.em, s.xinc, s.omgasm, std::isnan(xnodes_in) ? s.xnodes : xnodes_in, s.xll};
  deep::dpper(st, &p.em, &p.xinc, &p.omgasm, &p.xnodes, &p.xll);
  return p;
}

TEST(DeepSpacePeriodic, ReusesItsTermsWithinThirtyMinutes) {
  struct Case {
    double second;
    bool evaluated_again;
  };
  // The terms are kept while the time is less than 30 minutes from savtsn in either direction:
  // after 100, a call at 129.9 reuses them and one at 130 does not.
  const std::vector<Case> cases = {{129.9, false}, {130, true}, {70.1, false}, {70, true}};
  ZvSatelliteData k = CatalogSet(kMolniya1_53);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    DeepSpaceState st{};
    Init(&st, &k);
    ASSERT_EQ(st.savtsn, 1.0e20);
    PeriodicAt(&st, k, 100);
    const double pe = st.pe, pinc = st.pinc, pl = st.pl, ph = st.shs + st.shl;
    PeriodicAt(&st, k, c.second);
    if (c.evaluated_again) {
      EXPECT_EQ(st.savtsn, c.second);
      EXPECT_NE(st.pe, pe);
      EXPECT_NE(st.pl, pl);
    } else {
      // savtsn stays at the time of the evaluation, so a chain of close calls can't stretch the
      // reuse beyond 30 minutes.
      EXPECT_EQ(st.savtsn, 100.0);
      EXPECT_EQ(st.pe, pe);
      EXPECT_EQ(st.pinc, pinc);
      EXPECT_EQ(st.pl, pl);
      EXPECT_EQ(st.shs + st.shl, ph);
    }
  }
}

TEST(DeepSpacePeriodic, EveryInitForcesAFreshEvaluation) {
  ZvSatelliteData k = CatalogSet(kMolniya1_53);
  DeepSpaceState st{};
  Init(&st, &k);
  PeriodicAt(&st, k, 100);
  Init(&st, &k);
  EXPECT_EQ(st.savtsn, 1.0e20);
  // 110 is within 30 minutes of the earlier 100, so without the reset in Init the terms of the
  // previous run would be reused.
  PeriodicAt(&st, k, 110);
  EXPECT_EQ(st.savtsn, 110.0);
}

TEST(DeepSpacePeriodic, LyddaneFormBelowPointTwoRadiansDirectFormFromThere) {
  struct Case {
    double xincl;
    bool lyddane;
  };
  // The direct form divides by sin i, which magnifies the node term at low inclination; the
  // Lyddane form avoids that. 0.2 rad, about 11.5 degrees, itself takes the direct form.
  const std::vector<Case> cases = {{0.2, false}, {Down(0.2), true}, {0.05, true}};
  const double node_in = 7.0;  // a revolution beyond 0.717
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xincl);
    ZvSatelliteData k = CatalogSet(kRbspB);
    k.xincl = c.xincl;
    DeepSpaceState st{};
    Init(&st, &k);
    const Periodic p = PeriodicAt(&st, k, 100, node_in);
    if (c.lyddane) {
      // The Lyddane node is an atan2 brought back to the incoming revolution.
      EXPECT_NEAR(p.xnodes, node_in, 1e-2);
    } else {
      EXPECT_NEAR(p.xnodes, node_in + st.ph, 1e-15);
    }
  }
}

TEST(DeepSpacePeriodic, LyddaneNodeStaysInTheIncomingRevolution) {
  for (const int id : {kRbspB, kMetsat1}) {
    ZvSatelliteData k = CatalogSet(id);
    // atan2 jumps from pi to -pi, so nodes at or next to pi can come back a whole revolution off,
    // and 0.5 + 4 pi starts two revolutions ahead, where correcting by a single turn would not be
    // enough.
    for (const double node_in : {7.0, -7.0, 3.1, -3.1, 0.5 + 4 * kPi, kPi, Down(kPi), Up(kPi)}) {
      SCOPED_TRACE(::testing::Message() << id << " node " << node_in);
      DeepSpaceState st{};
      Init(&st, &k);
      ASSERT_LT(st.xqncl, 0.2);
      const Periodic p = PeriodicAt(&st, k, 300, node_in);
      EXPECT_LE(std::fabs(p.xnodes - node_in), kPi);
      EXPECT_NEAR(p.xnodes, node_in, 1e-2);
    }
  }
}

TEST(DeepSpacePeriodic, LyddaneOrbitIsTheSameWhateverTheRevolutionOfTheNode) {
  // The same node one revolution on is the same orbit: the node comes back
  // one revolution on and the perigee argument keeps its value up to terms
  // of second order in pinc (xls takes cos i before pinc, omgasm after).
  ZvSatelliteData k = CatalogSet(kRbspB);
  for (const double node_in : {0.7, 3.0, -3.0, 5.0}) {
    SCOPED_TRACE(node_in);
    DeepSpaceState a, b;
    Init(&a, &k);
    Init(&b, &k);
    const Periodic pa = PeriodicAt(&a, k, 300, node_in);
    const Periodic pb = PeriodicAt(&b, k, 300, node_in + 2 * kPi);
    EXPECT_NEAR(pb.xnodes - pa.xnodes, 2 * kPi, 1e-12);
    EXPECT_NEAR(pb.omgasm, pa.omgasm, 10 * a.pinc * a.pinc + 1e-12);
    EXPECT_EQ(pa.xll, pb.xll);
  }
}

// ---- One propagation does not see the ones before it -----------------------

TEST(DeepSpaceState, PreviousSatelliteLeavesNoTrace) {
  struct Case {
    int before, after;
  };
  // Resonant before non-resonant, 24-hour before 12-hour, and back.
  const std::vector<Case> cases = {{kMolniya1_53, kRbspB},
                                   {kGoes16, kGpsBiir10},
                                   {kGoes16, kMolniya1_53},
                                   {kMolniya1_53, kGoes16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.before << " then " << c.after);
    ZvSatelliteData first = CatalogSet(c.before);
    ZvSatelliteData second = CatalogSet(c.after);
    DeepSpaceState used, fresh;
    Init(&used, &first);
    // This leaves plenty behind for the next Init to clear: periodic terms cached at 4000 and, as
    // both first satellites are resonant, an integrator advanced to 3600, five steps of 720.
    PeriodicAt(&used, first, 4000);
    Init(&used, &second);
    Init(&fresh, &second);
    // Both states take the times in the same order, because the integrator's position and the
    // cached terms carry over between calls. For a resonant orbit, -800 after 1234.5 also crosses
    // the epoch and forces a restart.
    for (const double t : {0.0, 1234.5, -800.0}) {
      const Periodic u = PeriodicAt(&used, second, t);
      const Periodic f = PeriodicAt(&fresh, second, t);
      EXPECT_EQ(std::memcmp(&u, &f, sizeof u), 0) << t;
    }
  }
}

TEST(DeepSpaceState, EphemerisIsReusedForTheSameEpochDayAndRecomputedForAnother) {
  ZvSatelliteData k = CatalogSet(kMolniya1_53);
  DeepSpaceState st{};
  Init(&st, &k);
  const double zmos = st.zmos;
  st.zmos = 42.0;  // a cache hit leaves this untouched
  Init(&st, &k);
  EXPECT_EQ(st.zmos, 42.0);

  // Six hours more make a different epoch, so the planted 42 has to give way to the value that a
  // new state computes.
  k.KepDay += 0.25;
  Init(&st, &k);
  DeepSpaceState fresh{};
  Init(&fresh, &k);
  EXPECT_EQ(st.zmos, fresh.zmos);
  EXPECT_NE(st.zmos, zmos);
  EXPECT_EQ(st.zmol, fresh.zmol);
  EXPECT_EQ(st.zcosgl, fresh.zcosgl);
}

}  // namespace
}  // namespace tletrack
