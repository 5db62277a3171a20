// The stages of the SGP model, apart so that each can be checked alone:
// epoch constants, the secular update with drag from the mean motion's
// derivatives, and Kepler's equation with its corrections cut to one radian.
#pragma once

#include "tletrack.h"

namespace tletrack::model {

// Epoch constants, from the record's elements.
struct SgpEpoch {
  double cosio, sinio, a1, d1, ao, po, qo, xlo;
  double d1o, d2o, d3o, d4o, po2no, omgdt, xnodot;
  double c5, c6;  // long-period J3 coefficients
};
SgpEpoch SgpEpochOf(const ZvSatelliteData& elements);

// Secular state at tsince (minutes), from the elements and the epoch
// constants. ran_out is set when the drag polynomial has taken the mean
// motion to zero or below; the rest is then meaningless.
struct SgpSecular {
  double a;  // semi-major axis, earth radii
  double e;  // never below 1.0e-12
  double p, xnodes, omgas, xls;
  bool ran_out;
};
SgpSecular SgpSecularOf(const ZvSatelliteData& elements, const SgpEpoch& epoch, double tsince);

// (1 + u)^(-2/3) for |u| <= kSeriesReach, by its binomial series to u^5.
constexpr double kSeriesReach = 1.0e-3;
inline double TwoThirdsPowerSeries(double u) {
  return 1 +
         u * (-2.0 / 3 + u * (5.0 / 9 + u * (-40.0 / 81 + u * (110.0 / 243 - u * (308.0 / 729)))));
}

// Kepler's equation for u = rem(xl - xnodes) and the long-period components
// axnsl, aynsl: at most kKeplerPasses corrections, each cut to +-1 radian;
// sineo1 and coseo1 belong to the final eo1; converged is false when the
// corrections ran out before one under 1.0e-12.
struct SgpKepler {
  double eo1, sineo1, coseo1;
  int corrections;
  bool converged;
};
SgpKepler SolveSgpKepler(double u, double axnsl, double aynsl);

// A Newton correction larger than one radian becomes +1 or -1.
double ClampedCorrection(double tem5);

}  // namespace tletrack::model
