/*
 * Tests how a computed satellite state is judged ok, decayed or invalid. Some go through StatusAt,
 * which runs a whole Viewpoint call at a time given in days from the epoch; others build a state
 * by hand or call a model directly. On that second path globe has to run before StatusOf, because
 * it fills in the geodetic altitude that the judgement reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "propagation/state_status.h"
#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::Elements;
using testing_support::RecordOf;

constexpr std::int64_t k2018Jan1 = 1514764800;  // epoch of RecordOf's sets

// The record is taken by value, so a caller can reuse one set for several times and models. Days
// become whole seconds, cut towards zero: 0.5 gives 43200 and -3.0 gives -259200.
EvaluationStatus StatusAt(ZvSatelliteData r, double days, int tracker = kTrackerSgp4) {
  r.tracker = tracker;
  r.TimeT = k2018Jan1 + static_cast<std::int64_t>(days * 86400);
  r.iflag = 1;
  Viewpoint(&r);
  return StatusOf(r);
}

TEST(StatusOf, LiveSatelliteIsOk) {
  EXPECT_EQ(StatusAt(RecordOf(Elements{}), 1.0), EvaluationStatus::ok);
  EXPECT_EQ(StatusAt(RecordOf(Elements{}), 1.0, kTrackerSgp), EvaluationStatus::ok);
  EXPECT_EQ(StatusAt(RecordOf(Elements{}), -3.0), EvaluationStatus::ok);
}

// An eccentricity of 1.2 is no closed orbit, and a mean motion of 0 never goes round. Both models
// must say invalid rather than decayed.
TEST(StatusOf, ElementsOutsideTheDomainAreInvalid) {
  for (const int tracker : {kTrackerSgp, kTrackerSgp4}) {
    SCOPED_TRACE(tracker);
    ZvSatelliteData hyperbolic = RecordOf(Elements{});
    hyperbolic.eo = 1.2;
    EXPECT_EQ(StatusAt(hyperbolic, 0.5, tracker), EvaluationStatus::invalid);
    ZvSatelliteData still = RecordOf(Elements{});
    still.xno = 0.0;
    EXPECT_EQ(StatusAt(still, 0.5, tracker), EvaluationStatus::invalid);
  }
}

TEST(StatusOf, HeavyDragDecaysTheOrbit) {
  // SGP4 takes its drag from bstar and SGP from the derivative of mean motion, so both are set for
  // the two models to bring the orbit down.
  Elements heavy;
  heavy.revs_per_day = 16.0;
  heavy.bstar = 0.01;
  heavy.ndot2 = 0.05;  // the same story told through SGP's derivatives
  const ZvSatelliteData set = RecordOf(heavy);
  EXPECT_EQ(StatusAt(set, 0.5), EvaluationStatus::ok);
  EXPECT_EQ(StatusAt(set, 20.0), EvaluationStatus::decayed);
  // Long after the end the state must still read as decayed and not turn invalid.
  EXPECT_EQ(StatusAt(set, 2000.0), EvaluationStatus::decayed);
  EXPECT_EQ(StatusAt(set, 0.5, kTrackerSgp), EvaluationStatus::ok);
  EXPECT_EQ(StatusAt(set, 20.0, kTrackerSgp), EvaluationStatus::decayed);
}

TEST(StatusOf, PositionsAtOrUnderTheSurfaceAreDecayed) {
  ZvSatelliteData r{};
  r.x = 3000.0;
  globe(&r);
  EXPECT_EQ(StatusOf(r), EvaluationStatus::decayed);
  // The altitude is changed by hand while x stays at 3000 km, inside the Earth, so the result
  // follows the altitude field alone. Zero itself counts as decayed; one thousandth above it is
  // ok.
  r.GeodeticAltitude = 0.0;
  EXPECT_EQ(StatusOf(r), EvaluationStatus::decayed);
  r.GeodeticAltitude = 0.001;
  EXPECT_EQ(StatusOf(r), EvaluationStatus::ok);
}

TEST(StatusOf, AReenteringObjectIsNeverBroughtBackIntoOrbit) {
  // IRIDIUM 6 came down in December 2017, about a day after this set's
  // epoch. Close to the end the short-period terms may still lift a position
  // above the ground, but no later time may show it in orbit again. SGP8's
  // drag takes the mean eccentricity below -0.001 within hours, where the
  // model ends.
  const ZvSatelliteData iridium = testing_support::SetById(TLETRACK_CATALOG, 24794);
  struct Case {
    void (*tracker)(ZvSatelliteData*);
    bool down_within_two_days;
  };
  for (const Case& c : {Case{sgp, true}, Case{sgp4, true}, Case{sgp8, true}}) {
    bool down = false;
    // Two days in steps of ten minutes. Each step starts from the untouched set, so no result
    // depends on the step before.
    for (double tsince = 0; tsince <= 2880; tsince += 10) {
      ZvSatelliteData r = iridium;
      r.DeltaT = tsince;
      c.tracker(&r);
      globe(&r);
      const EvaluationStatus status = StatusOf(r);
      EXPECT_NE(status, EvaluationStatus::invalid) << tsince;
      // This is tested before down is updated: the first decayed step sets the flag, and each
      // later step must then be decayed too.
      if (down) {
        EXPECT_EQ(status, EvaluationStatus::decayed) << tsince;
      }
      down = down || status == EvaluationStatus::decayed;
    }
    EXPECT_EQ(down, c.down_within_two_days);
    if (c.down_within_two_days) {
      ZvSatelliteData last = iridium;
      last.DeltaT = 2880;
      c.tracker(&last);
      globe(&last);
      EXPECT_EQ(StatusOf(last), EvaluationStatus::decayed);
    }
  }
}

TEST(StatusOf, AnyNonFiniteOutputIsInvalid) {
  ZvSatelliteData r{};
  r.x = 7000.0;
  globe(&r);
  ASSERT_EQ(StatusOf(r), EvaluationStatus::ok);
  // Each output is spoilt on its own, so a field that StatusOf failed to look at would show up
  // here.
  double ZvSatelliteData::*const fields[] = {&ZvSatelliteData::x,
                                             &ZvSatelliteData::y,
                                             &ZvSatelliteData::z,
                                             &ZvSatelliteData::xdot,
                                             &ZvSatelliteData::ydot,
                                             &ZvSatelliteData::zdot,
                                             &ZvSatelliteData::GeodeticAltitude};
  for (double ZvSatelliteData::*field : fields) {
    // Comparisons with NaN are false, so a test for altitude at or below zero would let it through
    // as ok, and minus infinity would pass for decayed. The check for finite values has to come
    // first.
    for (const double bad : {NAN, INFINITY, -INFINITY}) {
      ZvSatelliteData spoilt = r;
      spoilt.*field = bad;
      EXPECT_EQ(StatusOf(spoilt), EvaluationStatus::invalid);
    }
  }
}

// The status of a bare state is the one StatusOf gives once globe has
// placed it, the decayed mark and points around the centre included.
TEST(StatusOf, TheStatusOfAStateIsTheStatusOfItsPlacedRecord) {
  struct Case {
    double x, y, z, xdot, ydot, zdot;
  };
  // The square of this underflows to zero, so a length taken from squares is 0 although x is not.
  const double tiny = 1.0e-300;
  // The last four states lie just under and just over the surface: the polar radius is about
  // 6356.8 km and the equatorial one about 6378.1 km, so a round Earth would misjudge some of
  // them.
  for (const Case& c : std::initializer_list<Case>{{0, 0, 0, 0, 0, 0},
                                                   {0, 0, 0, 0, 0, 1.0e-9},
                                                   {tiny, 0, 0, 0, 0, 0},
                                                   {0, 0, -tiny, 0, 0, 0},
                                                   {-0.0, 0, 0, 0, 0, 0},
                                                   {0, 0, 0, 0, 0, std::nan("")},
                                                   {100, -200, 300, 1, 2, 3},
                                                   {0, 0, 6356.0, 0, 0, 7},
                                                   {0, 0, 6357.5, 0, 0, 7},
                                                   {6378.0, 0, 0, 0, 7.5, 0},
                                                   {6379.5, 0, 0, 0, 7.5, 0}}) {
    ZvSatelliteData r{};
    r.x = c.x, r.y = c.y, r.z = c.z, r.xdot = c.xdot, r.ydot = c.ydot, r.zdot = c.zdot;
    globe(&r);
    EXPECT_EQ(model::StatusOfState(c.x, c.y, c.z, c.xdot, c.ydot, c.zdot), StatusOf(r))
        << c.x << " " << c.y << " " << c.z << " " << c.zdot;
  }
}

TEST(StatusText, NamesEachStatus) {
  // Wrapping the result in std::string compares the characters, not addresses.
  EXPECT_EQ(std::string(StatusText(EvaluationStatus::ok)), "ok");
  EXPECT_EQ(std::string(StatusText(EvaluationStatus::decayed)), "decayed");
  EXPECT_EQ(std::string(StatusText(EvaluationStatus::invalid)), "invalid");
}

}  // namespace
}  // namespace tletrack
