// Hard orbits and hard input for every tracker: the Lyddane node of
// near-equatorial deep-space orbits, Kepler's equation near e = 1, decay that
// stays decayed, and the bounds past which an evaluation is invalid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "propagation/decay_search.h"
#include "propagation/sgp8_terms.h"
#include "propagation/tracker_output.h"
#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::AllNaN;
using testing_support::At;
using testing_support::Distance;
using testing_support::kDegree;

constexpr double kInf = std::numeric_limits<double>::infinity();

ZvSatelliteData Parsed(const char* line1, const char* line2) {
  ZvSatelliteData r{};
  std::snprintf(r.text[0], sizeof r.text[0], "%s\n", line1);
  std::snprintf(r.text[1], sizeof r.text[1], "%s\n", line2);
  KepParser(&r);
  return r;
}

ZvSatelliteData Meteosat11() {
  return Parsed("1 40732U 15034A   18019.30784843 -.00000025  00000-0  00000-0 0  9993",
                "2 40732   1.4794 226.0414 0001594  76.8248 283.0348  1.00276838  9255");
}
ZvSatelliteData HighlyEccentric() {  // e = 0.97, perigee about 170 km
  return Parsed("1 23333U 94071A   94305.49999999 -.00172956  26967-3  10000-3 0    15",
                "2 23333  28.7490   2.3720 9728298  30.4360   1.3500  0.07309491    70");
}
ZvSatelliteData SubOrbital() {  // mean perigee under the surface, flying at its epoch
  return Parsed("1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
                "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708");
}
ZvSatelliteData Reentering() {
  return Parsed("1 28350U 04020A   06167.21788666  .16154492  76267-5  18678-3 0  8894",
                "2 28350  64.9977 345.6130 0024870 260.7578  99.9590 16.47856722116490");
}

// The record with its parsed near-earth or deep-space code raised to the
// family's: 0 SGP, 1 SGP4/SDP4, 3 SGP8/SDP8.
ZvSatelliteData InFamily(ZvSatelliteData r, int family) {
  const bool deep = r.tracker == kTrackerSdp4;
  if (family == kTrackerSgp) r.tracker = kTrackerSgp;
  if (family == kTrackerSgp8) r.tracker = deep ? kTrackerSdp8 : kTrackerSgp8;
  return r;
}

ZvSatelliteData Evaluated(ZvSatelliteData r, double tsince) {
  r.DeltaT = tsince;
  r.iflag = 1;
  RunTracker(&r);
  return r;
}

EvaluationStatus StatusAt(const ZvSatelliteData& r, double tsince) {
  return StatusOf(Evaluated(r, tsince));
}

constexpr int kFamilies[] = {kTrackerSgp, kTrackerSgp4, kTrackerSgp8};

// ---- The Lyddane node ------------------------------------------------------

TEST(LyddaneNode, GeostationarySetWithItsNodePast180DegreesStaysOnItsOrbit) {
  // The independent values are −29339.9, −30277.8, −0.01 km; they
  // take sin i and cos i after the periodic inclination term in the Lyddane
  // form, which our model takes before it, as the model defines: that moves
  // this satellite by 1.9 km. Without the mend it sits 87 km along its orbit.
  const ZvSatelliteData meteosat = Meteosat11();
  ASSERT_EQ(meteosat.tracker, kTrackerSdp4);
  for (const int family : {kTrackerSgp4, kTrackerSgp8}) {
    SCOPED_TRACE(family);
    const ZvSatelliteData p = Evaluated(InFamily(meteosat, family), 0);
    EXPECT_NEAR(p.x, -29339.9, 2.5);
    EXPECT_NEAR(p.y, -30277.8, 2.5);
    EXPECT_NEAR(p.z, -0.01, 0.2);
    // The unmended position, 87 km away, is far outside this.
    EXPECT_GT(std::hypot(p.x + 29402.4, p.y + 30217.1), 80.0);
  }
}

TEST(LyddaneNode, NodeCrossing180DegreesMovesTheSatelliteOnlyByTheChangeInNode) {
  // Where the perturbed node passes 180 degrees (a little off the mean one)
  // the returned node flips from +pi to -pi. Nodes 0.01 degree apart must
  // move the satellite by the same few km on either side of it and across.
  for (const int family : {kTrackerSgp4, kTrackerSgp8}) {
    for (const double tsince : {0.0, 720.0, 10000.0}) {
      SCOPED_TRACE(::testing::Message() << family << " at " << tsince);
      auto with_node = [&](double node_deg) {
        ZvSatelliteData r = InFamily(Meteosat11(), family);
        r.xnodeo = node_deg * kDegree;
        return Evaluated(r, tsince);
      };
      const double step = 0.01;  // degrees
      const double usual = Distance(with_node(170), with_node(170 + step));
      ASSERT_GT(usual, 1.0);
      ZvSatelliteData before = with_node(170);
      for (double node = 170 + step; node <= 190; node += step) {
        const ZvSatelliteData here = with_node(node);
        ASSERT_NEAR(Distance(before, here), usual, 0.05 * usual) << node;
        before = here;
      }
    }
  }
}

// ---- Kepler's equation near e = 1 -----------------------------------------

TEST(KeplerNearParabola, HighlyEccentricSetStaysOnItsOrbitAroundPerigee) {
  const ZvSatelliteData set = HighlyEccentric();
  ASSERT_EQ(set.tracker, kTrackerSdp4);
  struct Case {
    double tsince, x, y, z;
  };
  // Within 200 km: the model's revisions differ on such an orbit. The
  // positions are the model's own; the tracker reports -360 decayed, since
  // the perigee pass just before the epoch runs under the surface.
  for (const Case& c : {Case{360, -85227, -22897, -9723}, Case{-360, -53485, -56382, -30475}}) {
    SCOPED_TRACE(c.tsince);
    ZvSatelliteData p = set;
    p.DeltaT = c.tsince;
    model::ModelOf(p.tracker)(&p);
    globe(&p);
    ASSERT_EQ(StatusOf(p), EvaluationStatus::ok);
    EXPECT_LT(std::hypot(p.x - c.x, p.y - c.y, p.z - c.z), 200.0);
  }
  EXPECT_EQ(StatusAt(set, 360), EvaluationStatus::ok);
  ZvSatelliteData pass = set;
  pass.DeltaT = -15;
  model::ModelOf(pass.tracker)(&pass);
  globe(&pass);
  ASSERT_EQ(StatusOf(pass), EvaluationStatus::decayed);
  EXPECT_EQ(StatusAt(set, -360), EvaluationStatus::decayed);
}

// ---- Decay that stays decayed ---------------------------------------------

TEST(Decay, SubOrbitalSetFliesUntilItsFirstMomentUndergroundAndNeverAfter) {
  for (const int family : kFamilies) {
    SCOPED_TRACE(family);
    const ZvSatelliteData set = InFamily(SubOrbital(), family);
    for (double t = 0; t <= 45; t += 0.5) {
      const ZvSatelliteData p = Evaluated(set, t);
      ASSERT_EQ(StatusOf(p), EvaluationStatus::ok) << t;
      EXPECT_GT(p.GeodeticAltitude, 0.0) << t;
    }
    const double first = FirstDecayedMinute(set, 4320);
    ASSERT_GT(first, 45.0);
    ASSERT_LT(first, 4320.0);
    // Just before the first moment it is still in the air.
    EXPECT_EQ(StatusAt(set, first - 0.01), EvaluationStatus::ok);
    for (double t = first; t <= 4320; t += 7) {
      EXPECT_EQ(StatusAt(set, t), EvaluationStatus::decayed) << t;
    }
  }
}

TEST(Decay, NoSetIsOkAgainAfterItsFirstDecayedMomentEitherWay) {
  for (const ZvSatelliteData& set : {SubOrbital(), Reentering()}) {
    for (const int family : kFamilies) {
      for (const double direction : {1.0, -1.0}) {
        SCOPED_TRACE(::testing::Message()
                     << set.sat_id << " family " << family << " direction " << direction);
        const ZvSatelliteData r = InFamily(set, family);
        bool decayed = false;
        for (double m = 0; m <= 4320; m += 3) {
          const EvaluationStatus status = StatusAt(r, direction * m);
          ASSERT_NE(status, EvaluationStatus::invalid) << m;
          if (decayed) {
            ASSERT_EQ(status, EvaluationStatus::decayed) << m;
          }
          decayed = status == EvaluationStatus::decayed;
        }
      }
    }
  }
  // The re-entering set comes down within the three days in SGP and SGP4.
  EXPECT_EQ(StatusAt(InFamily(Reentering(), kTrackerSgp4), 4320), EvaluationStatus::decayed);
  EXPECT_EQ(StatusAt(InFamily(Reentering(), kTrackerSgp), 4320), EvaluationStatus::decayed);
}

TEST(Decay, PreparedSearchAndRecordPathGiveTheSameStatus) {
  // A prepared orbit keeps the two first decayed moments and judges each
  // evaluation of the model alone by them.
  for (const ZvSatelliteData& set : {SubOrbital(), Reentering(), HighlyEccentric()}) {
    for (const int family : kFamilies) {
      SCOPED_TRACE(::testing::Message() << set.sat_id << " family " << family);
      const ZvSatelliteData r = InFamily(set, family);
      const double forward = FirstDecayedMinute(r, model::kLongestTsinceMinutes);
      const double backward = FirstDecayedMinute(r, -model::kLongestTsinceMinutes);
      const model::TrackerModel run = model::ModelOf(r.tracker);
      for (double t = -4000; t <= 4000; t += 37) {
        ZvSatelliteData p = r;
        p.DeltaT = t;
        const model::MeanOrbit mean = run(&p);
        if (model::HasPosition(p) && model::NearSurfaceInSpan(r, mean) &&
            model::DecayedBy(forward, backward, t)) {
          model::WriteDecayed(&p);
        }
        globe(&p);
        EXPECT_EQ(StatusOf(p), StatusAt(r, t)) << t;
      }
    }
  }
}

TEST(Decay, OrbitsWhoseModelDipsAndRisesAgainStayDecayedInBothPaths) {
  // Each model is down for a while and gives positions again later on the
  // same side: the status must not follow it back, in either path.
  struct Case {
    const char* line1;
    const char* line2;
    int tracker;
    bool model_rises = true;  // false: the model itself stays down
  };
  const char* const kNearParabola2 =
      "2 88888   8.0000 157.9982 9982030   0.0000 180.0000  0.65231000    0";
  const char* const kNoEpochResult1 =
      "1 88888U          26355.50000000  .00000000  00000-0  00000+0 0  9995";
  const char* const kNoEpochResult2 =
      "2 88888  28.0000 100.0000 9992030  90.0000   0.0000  0.65940000    19";
  const Case cases[] = {
      // e swings under -0.001 each revolution with a large negative drag
      // term: the model ends with the swing's lowest point
      {"1 28872U 05037B   05333.02012661  .00000000  00000-0 -30000-0 0  1534",
       "2 28872  96.4736 157.9986 0000030 244.0492 110.6523 16.05015938 10708", kTrackerSgp4,
       false},
      // drag so heavy that SGP8's power law runs out within hours
      {"1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-1 0  1534",
       "2 28872  96.4736 157.9986 0030395 244.0492 110.6523 16.46015938 10708", kTrackerSgp8},
      // perigee inside the Earth, near a parabola
      {"1 88888U          00001.00000000  .00000000  00000-0  00000-0 0    0", kNearParabola2,
       kTrackerSgp},
      {"1 88888U          00001.00000000  .00000000  00000-0  00000-0 0    0", kNearParabola2,
       kTrackerSdp4},
      {"1 88888U          00001.00000000  .00000000  00000-0  00000-0 0    0", kNearParabola2,
       kTrackerSdp8},
      // no result at the epoch itself (perigee inside the Earth, Kepler's
      // equation unsolved), down and up again within the first hours
      {kNoEpochResult1, kNoEpochResult2, kTrackerSgp},
      {kNoEpochResult1, kNoEpochResult2, kTrackerSdp4},
      {kNoEpochResult1, kNoEpochResult2, kTrackerSdp8, false},
      // e = 0.97: the pass before the epoch runs under the surface
      {"1 23333U 94071A   94305.49999999 -.00172956  26967-3  10000-3 0    15",
       "2 23333  28.7490   2.3720 9728298  30.4360   1.3500  0.07309491    70", kTrackerSdp4},
  };
  for (const Case& c : cases) {
    ZvSatelliteData r = Parsed(c.line1, c.line2);
    r.tracker = c.tracker;
    SCOPED_TRACE(::testing::Message() << r.sat_id << " tracker " << r.tracker);
    const Orbit orbit = Orbit::OfRecord(r);
    bool model_rises_again = false;
    for (const double direction : {1.0, -1.0}) {
      bool decayed = false, model_down = false;
      for (double m = 0; m <= 3000; m += 2.5) {
        const double t = direction * m;
        const EvaluationStatus status = StatusAt(r, t);
        ASSERT_EQ(orbit.At(t).status, status) << t;
        if (decayed) {
          ASSERT_NE(status, EvaluationStatus::ok) << t;
        }
        decayed = decayed || status == EvaluationStatus::decayed;
        ZvSatelliteData alone = r;
        alone.DeltaT = t;
        model::ModelOf(r.tracker)(&alone);
        globe(&alone);
        const EvaluationStatus own = StatusOf(alone);
        model_rises_again = model_rises_again || (model_down && own == EvaluationStatus::ok);
        model_down = model_down || own == EvaluationStatus::decayed;
      }
    }
    EXPECT_EQ(model_rises_again, c.model_rises);
  }
}

TEST(Decay, DeepSpaceSearchesShareTheirIntegrationWithoutChangingTheAnswer) {
  // Resonant 12-hour orbits whose perigee drag brings down within months
  // either way: the record path's search walks the integrator once for all
  // its probes, and must find the moment each probe from the epoch finds.
  const char* const line1 = "1 15429U 84124A   18020.28482779 -.00000948  00000-0  10000-1 0  9990";
  const char* const lines2[] = {
      "2 15429  64.0955 328.6419 7540000 271.6530 337.4037  2.00846852242473",
      "2 15429  64.0955 328.6419 7500000 271.6530 337.4037  2.00846852242473",
  };
  int far_moments = 0;
  for (const char* line2 : lines2) {
    for (const int tracker : {kTrackerSdp4, kTrackerSdp8}) {
      ZvSatelliteData r = Parsed(line1, line2);
      r.tracker = tracker;
      for (const double limit : {1e6, -1e6}) {
        SCOPED_TRACE(::testing::Message() << line2 << " tracker " << tracker << " " << limit);
        const double walked = FirstDecayedMinute(r, limit);
        const double from_epoch = model::FirstDecayedMinuteOf(r, model::ModelOf(tracker), limit);
        EXPECT_EQ(walked, from_epoch);
        // Beyond the walk's first kept point (16 steps of 720 minutes).
        if (std::isfinite(walked) && std::fabs(walked) > 16 * 720) ++far_moments;
      }
    }
  }
  EXPECT_GE(far_moments, 3);
}

TEST(Decay, StaleSetsThatLingerNearTheSurfaceStayDecayed) {
  // Years after their epochs these sets' mean orbits sink through the
  // periodic terms' reach for months, dipping under the surface at some
  // perigees first; a stride of the search once stepped over that stretch.
  // The MMS orbits and INTEGRAL (e = 0.84 to 0.9) dip where the Sun and the
  // Moon have moved the perigee from where the revolution before put it,
  // and later their mean eccentricity passes 1.
  const int kSets[] = {40927, 40926, 11057, 42887, 42884, 42903, 40482, 40483, 40484, 40485, 27540};
  for (const int id : kSets) {
    for (const Family family : {Family::better, Family::best}) {
      const ZvSatelliteData r = testing_support::SetById(TLETRACK_CATALOG, id);
      const Orbit orbit(r, family);
      SCOPED_TRACE(::testing::Message() << id << " family " << static_cast<int>(family));
      bool decayed = false;
      for (double t = 0; t <= 5.5e6; t += 2000) {
        const EvaluationStatus status = orbit.At(t).status;
        if (decayed) {
          ASSERT_NE(status, EvaluationStatus::ok) << t;
        }
        decayed = decayed || status == EvaluationStatus::decayed;
      }
      // (the SGP8 family keeps MOLNIYA 3-10 up over the whole span)
      if (family == Family::better) {
        EXPECT_TRUE(decayed);
      }
    }
  }
}

TEST(Decay, MeanOrbitRunsOutBelowTheConventionalBounds) {
  struct Case {
    double a, e;
    bool run_out;
  };
  const Case cases[] = {
      {1.05, 0.0, false},   {1.05, -0.001, false},      {1.05, -0.0011, true}, {0.95, 0.01, false},
      {0.9499, 0.01, true}, {1.05, std::nan(""), true}, {-1.0, 0.0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model::MeanOrbitRunOut(c.a, c.e), c.run_out) << c.a << " " << c.e;
  }
}

TEST(Decay, SetsFarAboveTheSurfaceAreNeverSearched) {
  const ZvSatelliteData meteosat = Meteosat11();
  ZvSatelliteData p = meteosat;
  p.DeltaT = 1.0e6;
  const model::MeanOrbit mean = model::ModelOf(p.tracker)(&p);
  EXPECT_FALSE(model::NearSurfaceInSpan(meteosat, mean));
  ZvSatelliteData low = SubOrbital();
  p = low;
  p.DeltaT = 10;
  EXPECT_TRUE(model::NearSurfaceInSpan(low, model::ModelOf(p.tracker)(&p)));
}

// ---- Bounds past which there is no result ----------------------------------

TEST(Bounds, TimesBeyondTheBoundAreInvalidInEveryTracker) {
  const std::vector<ZvSatelliteData> sets = {
      testing_support::SetById(TLETRACK_CATALOG, 28129),  // GPS BIIR-10
      testing_support::SetById(TLETRACK_CATALOG, 41866),  // GOES 16, resonant
      testing_support::ReferenceSet("TEST SAT SGP4"),
  };
  for (const ZvSatelliteData& set : sets) {
    for (const int family : kFamilies) {
      const ZvSatelliteData r = InFamily(set, family);
      for (const double t : {1.0e9 * 1.000001, -2.0e9, 1.0e300, -1.0e300}) {
        SCOPED_TRACE(::testing::Message() << set.sat_id << " tracker " << r.tracker << " at " << t);
        EXPECT_EQ(StatusAt(r, t), EvaluationStatus::invalid);
      }
    }
  }
}

TEST(Bounds, CircularSetAtAHugeTimeEndsAtOnceInTheSgp8Family) {
  // g10 grows with the revolutions since epoch; reduced by a remainder it
  // costs the same at any size.
  ZvSatelliteData gps = InFamily(testing_support::SetById(TLETRACK_CATALOG, 28129), kTrackerSgp8);
  gps.eo = 0;
  EXPECT_TRUE(AllNaN(At(gps, -1.0e300, sdp8)));
  for (const double raw : {1.0e300, -1.0e300, 1.0e17, -4.0e6 - 0.5}) {
    const double g10 = model::ReduceG10(raw);
    EXPECT_GT(g10, -model::kPi) << raw;
    EXPECT_LE(g10, model::kPi) << raw;
    EXPECT_NEAR(std::remainder(g10 - std::fmod(raw, model::kTwoPi), model::kTwoPi), 0.0, 1e-9)
        << raw;
  }
}

TEST(Bounds, StateBeyondTheHillSphereIsInvalid) {
  const model::UnitVector u{1, 0, 0}, v{0, 1, 0};
  const double limit = model::kFarthestStateKm / model::xkmper;  // earth radii
  ZvSatelliteData inside{}, beyond{};
  model::WriteScaledState(0.999 * limit, 0, 0.01, u, v, &inside);
  model::WriteScaledState(1.001 * limit, 0, 0.01, u, v, &beyond);
  EXPECT_NEAR(inside.x, 0.999 * model::kFarthestStateKm, 1e-6);
  EXPECT_TRUE(AllNaN(beyond));
}

TEST(Bounds, EpochsNoCalendarHoldsAreInvalidInEveryModeAndTracker) {
  struct Case {
    const char* what;
    double year, day;
  };
  const Case cases[] = {
      {"day 355.9e20", 118, 355.9e20}, {"infinite day", 118, kInf},  {"NaN day", 118, std::nan("")},
      {"negative day", 118, -1},       {"day 367", 118, 367},        {"year 1e9", 1.0e9, 100},
      {"year before 0", -2000, 100},   {"infinite year", kInf, 100},
  };
  for (const ZvSatelliteData& set : {Meteosat11(), Reentering()}) {
    for (const int family : kFamilies) {
      for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << set.sat_id << " family " << family << ": " << c.what);
        ZvSatelliteData r = InFamily(set, family);
        r.year = c.year;
        r.KepDay = c.day;
        EXPECT_EQ(StatusAt(r, 10), EvaluationStatus::invalid);  // by minutes since epoch
        r.TimeT = 1798156800;                                   // 2026-12-22, by clock time
        Viewpoint(&r);
        EXPECT_EQ(StatusOf(r), EvaluationStatus::invalid);
      }
    }
  }
  // The edges of the calendar are fine.
  EXPECT_TRUE(EpochOnCalendar(118, 0.0));
  EXPECT_TRUE(EpochOnCalendar(118, 366.99));
  EXPECT_TRUE(EpochOnCalendar(-1900, 1));
  EXPECT_TRUE(EpochOnCalendar(8099, 1));
  EXPECT_FALSE(EpochOnCalendar(8100, 1));
}

TEST(Bounds, SiderealTimeOfAnEpochOffTheCalendarIsNotANumber) {
  double now = 0, epoch = 0, angle = 0;
  const double clock_angle = thetag(788918400, 118, 355.9e20, &now, &epoch, &angle);
  EXPECT_TRUE(std::isnan(epoch));
  EXPECT_TRUE(std::isnan(angle));
  EXPECT_NEAR(clock_angle, 1.7484, 1e-4);  // 1995-01-01 00:00 UTC
}

}  // namespace
}  // namespace tletrack
