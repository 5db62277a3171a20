// The model constants, as the models store them, each defined once for the
// whole library (and the program): the element units, the trackers, the sky.
#pragma once

#include <cmath>

#include "tletrack.h"

namespace tletrack::model {

constexpr double xke = 0.0743669161;             // sqrt(GM), earth radii^1.5 per minute
constexpr double ck2 = 0.000541308;              // J2/2
constexpr double ck4x1p25 = 7.762359375e-07;     // 1.25 * ck4
constexpr double a3ovk2 = 0.004690139440023056;  // -J3/ck2
constexpr double xkmper = 6378.135;              // km per earth radius
constexpr double kVelocityFactor = 106.30225;    // xkmper/60: er/min to km/s
constexpr double kTwoThirds = 0.6666666666666666;
constexpr double kOneThird = 0.3333333333333333;
constexpr double k134Over81 = 1.654320987654321;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
// The degree, which the public face gives its users too (tletrack.h).
using tletrack::kDegree;
using tletrack::kDegreesPerRadian;
constexpr double thdt = 0.0043752691;  // the Earth's rotation, rad/min
constexpr double kKeplerTolerance = 1.0e-12;
constexpr int kKeplerPasses = 10;
constexpr double kDefaultS = 1.0122292801892716;           // 1 + 78/xkmper
constexpr double kDefaultQ0MinusS = 0.006584997024992416;  // (120 - 78)/xkmper

// Newton steps of Kepler's equation are cut to this size in SGP4/SDP4 and
// SGP8/SDP8: near e = 1 a full step overshoots and the iteration wanders.
constexpr double kKeplerLargestStep = 0.95;

// Past this |tsince| (minutes, about 1900 years) no family gives a result:
// the angles have lost their precision and the resonance integrator would
// take millions of steps.
constexpr double kLongestTsinceMinutes = 1.0e9;

// A state farther from the Earth's centre than this (km) lies beyond the
// Earth's Hill sphere, where no Earth orbit exists: the series have blown up.
constexpr double kFarthestStateKm = 1.5e6;

// x - 2pi*trunc(x/2pi): the remainder by 2pi with the sign of x. Inline,
// and truncating through an integer where that is exact, for it runs several
// times in every evaluation. The turns are taken by the reciprocal, which
// leaves the quotient only within an ulp of a whole turn, where either
// remainder is the same angle.
inline double rem(double x) {
  const double turns = x * (1 / kTwoPi);
  // copysign keeps trunc's -0 for turns in (-1, 0).
  const double whole =
      std::fabs(turns) < 4.0e15
          ? std::copysign(static_cast<double>(static_cast<long long>(turns)), turns)
          : std::trunc(turns);
  return x - kTwoPi * whole;
}

}  // namespace tletrack::model
