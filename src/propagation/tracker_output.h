// How a tracker writes its result: the osculating state turned into inertial
// position and velocity, or, when it has no position to give, one of two
// marks. Invalid: the element set lies outside every model's domain
// (all six outputs NaN). Decayed: the model has run out at the requested
// time (the Earth's centre at rest, which lies under the surface).
#pragma once

#include <cmath>
#include <limits>

#include "tletrack.h"

namespace tletrack::model {

// The Moon's sidereal mean motion (rad/min): a slower orbit lies beyond the
// Moon, where the models' lunar and solar terms diverge and their results
// swing in and out of the Earth.
constexpr double kSlowestMeanMotion = 2 * 3.14159265358979323846 / (27.321661 * 1440);

// DeltaT and the orbit's elements finite, 0 <= eo < 1, xno >= kSlowestMeanMotion,
// |DeltaT| <= kLongestTsinceMinutes and an epoch on the calendar.
bool OrbitInDomain(const ZvSatelliteData& elements);
// The same without DeltaT: what a prepared orbit checks once.
bool OrbitElementsInDomain(const ZvSatelliteData& elements);
// The DeltaT half: finite and |tsince| <= kLongestTsinceMinutes.
bool TsinceInDomain(double tsince);

// Whether x..zdot are all finite.
bool OutputsFinite(const ZvSatelliteData& SatStat);

// Position and velocity from the osculating radius rk (earth radii), argument
// of latitude uk, node xnodek and inclination xinck (radians), and the radial
// and transverse rates rdotk, rfdotk (earth radii per minute); writes x..zdot
// in km and km/s, or the invalid mark if anything overflowed.
void WriteOrientedState(double rk, double uk, double xnodek, double xinck, double rdotk,
                        double rfdotk, ZvSatelliteData* SatStat);

// The same from the sines and cosines of uk, xnodek and xinck.
struct SinCos {
  double sin, cos;
};
void WriteOrientedState(double rk, SinCos uk, SinCos xnodek, SinCos xinck, double rdotk,
                        double rfdotk, ZvSatelliteData* SatStat);

// sin x and cos x together, within an ulp or two of the library's, in about
// half of its time for the angles the models meet: the angle less the
// nearest multiple of pi/2 (in three parts, each product exact up to 2^21
// multiples), then the series of both, whose first terms left out lie below
// a fifth of an ulp on [-pi/4, pi/4]. Larger or non-finite angles go to the
// library; a mean anomaly reaches the bound some thirty years from the epoch.
inline SinCos SinCosOf(double x) {
  constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
  constexpr double kHalfPi1 = 0x1.921fb54400000p+0;  // pi/2 in 33 + 33 + 53 bits
  constexpr double kHalfPi2 = 0x1.0b4611a600000p-34;
  constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
  constexpr double kRounder = 0x1.8p52;  // adding it rounds to an integer
  if (!(std::fabs(x) < 1.0e6)) return {std::sin(x), std::cos(x)};
  const double k = (x * kTwoOverPi + kRounder) - kRounder;
  const double r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  const double r2 = r * r;
  // 1/3! ... 1/17! and 1/4! ... 1/16!, alternating.
  const double sp =
      -1.0 / 6 +
      r2 * (1.0 / 120 +
            r2 * (-1.0 / 5040 +
                  r2 * (1.0 / 362880 +
                        r2 * (-1.0 / 39916800 +
                              r2 * (1.0 / 6227020800 +
                                    r2 * (-1.0 / 1307674368000 + r2 * (1.0 / 355687428096000)))))));
  const double cp =
      1.0 / 24 +
      r2 * (-1.0 / 720 +
            r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600 +
                                                             r2 * (-1.0 / 87178291200 +
                                                                   r2 * (1.0 / 20922789888000))))));
  const double sin_r = r + r * r2 * sp;
  const double cos_r = 1 - 0.5 * r2 + r2 * r2 * cp;
  switch (static_cast<long long>(k) & 3) {
    case 0: return {sin_r, cos_r};
    case 1: return {cos_r, -sin_r};
    case 2: return {-sin_r, -cos_r};
    default: return {-cos_r, sin_r};
  }
}

// Angles at most this far (radians) from one whose sine and cosine are known
// take theirs by the angle-sum formulas with the series below.
constexpr double kSmallAngle = 1.0 / 32;

// sin d and 1 - cos d for |d| <= kSmallAngle: the series to d^7 and d^8,
// whose next terms lie far below an ulp.
struct SinVersine {
  double sin, versine;
};
inline SinVersine SmallAngleSinVersine(double d) {
  const double d2 = d * d;
  const double s = d * (1 - d2 * (1.0 / 6) * (1 - d2 * (1.0 / 20) * (1 - d2 * (1.0 / 42))));
  const double v = d2 * 0.5 * (1 - d2 * (1.0 / 12) * (1 - d2 * (1.0 / 30) * (1 - d2 * (1.0 / 56))));
  return {s, v};
}

// The same for |d| <= kTinyAngle: there the series' later factors round to
// exactly 1, so these first terms give the very same bits.
constexpr double kTinyAngle = 2.5e-8;
inline SinVersine TinyAngleSinVersine(double d) {
  const double d2 = d * d;
  return {d * (1 - d2 * (1.0 / 6)), d2 * 0.5};
}

// The same for |d| <= kWideSmallAngle, to d^11 and d^12.
constexpr double kWideSmallAngle = 1.0 / 4;
inline SinVersine WideSmallAngleSinVersine(double d) {
  const double d2 = d * d;
  const double s =
      d *
      (1 - d2 * (1.0 / 6) *
               (1 - d2 * (1.0 / 20) *
                        (1 - d2 * (1.0 / 42) * (1 - d2 * (1.0 / 72) * (1 - d2 * (1.0 / 110))))));
  const double v =
      d2 * 0.5 *
      (1 - d2 * (1.0 / 12) *
               (1 - d2 * (1.0 / 30) *
                        (1 - d2 * (1.0 / 56) * (1 - d2 * (1.0 / 90) * (1 - d2 * (1.0 / 132))))));
  return {s, v};
}

// sin and cos of a + d from those of a, for |d| <= kSmallAngle. The changes
// are summed first, so the result stays within an ulp or so of the angle's.
inline SinCos TurnedBy(SinCos a, SinVersine d_) {
  return {a.sin + (a.cos * d_.sin - a.sin * d_.versine),
          a.cos - (a.sin * d_.sin + a.cos * d_.versine)};
}
inline SinCos Turned(SinCos a, double d) { return TurnedBy(a, SmallAngleSinVersine(d)); }

// sin and cos of u - du from sinu and cosu, u's sine and cosine but for
// rounding: turned by the small angle where it is small, sparing atan2 and a
// sine and cosine; taken afresh otherwise (orbits come down to the ground).
inline SinCos TurnedBack(double sinu, double cosu, double du) {
  const double norm2 = sinu * sinu + cosu * cosu;
  if (std::fabs(du) <= kSmallAngle && std::fabs(norm2 - 1) <= 1.0e-8) {
    // 1/sqrt(norm2) to well below an ulp, so close to 1.
    const double scale = 1.5 - 0.5 * norm2;
    return Turned({sinu * scale, cosu * scale}, -du);
  }
  const double u = std::atan2(sinu, cosu) - du;
  return SinCosOf(u);
}

// The same from the unit vectors along the radius (u) and across it in the
// orbit plane (v), with the radial and transverse rates; for models that
// build the vectors their own way. A radius r under 1 earth radius writes the
// decayed mark, one beyond kFarthestStateKm the invalid one.
struct UnitVector {
  double x, y, z;
};
void WriteScaledState(double r, double rdot, double rvdot, const UnitVector& u, const UnitVector& v,
                      ZvSatelliteData* SatStat);

// Whether the mean orbit (semi-major axis a in earth radii, eccentricity e)
// has left the model's reach: a below 0.95 earth radii or e below -0.001.
bool MeanOrbitRunOut(double a, double e);

// The mean semi-major axis (earth radii) and eccentricity a tracker reached
// at the requested time, before the periodic terms; NaN where it stopped
// earlier. The decay search judges the mean perigee a(1 - |e|) by them.
// least_e is the least e the model reaches within the revolution where a
// drag term makes e swing with the mean anomaly (NaN: e itself).
struct MeanOrbit {
  double a, e;
  double least_e = std::numeric_limits<double>::quiet_NaN();
};
MeanOrbit NoMeanOrbit();

void WriteInvalid(ZvSatelliteData* SatStat);
void WriteDecayed(ZvSatelliteData* SatStat);

}  // namespace tletrack::model
