// The parts of the SGP4 family that the near-earth and the deep-space model
// share: recovery of the mean motion, the density function, the drag
// coefficients, the secular rates, the epoch shape terms, and everything from
// the long-period periodics to the scaled output.
//
// Domain: callers first check ElementsInDomain and EpochTermsFinite and write
// an invalid state (WriteInvalid) when either fails. During propagation a
// model that has run out (drag has used up the orbit, tempa <= 0, or the
// osculating conic no longer exists) writes the decayed state (WriteDecayed):
// the Earth's centre at rest, which the sub-satellite point puts below the
// surface.
#pragma once

#include "tletrack.h"

namespace tletrack::model {

// Steps 2-6, from xincl, eo and xno of the element set.
struct MeanMotionRecovery {
  double cosio, theta2, x3thm1, eosq, betao2, betao;
  double a1, del1, ao, delo;
  double xnodp;  // recovered mean motion, rad/min
  double aodp;   // recovered semi-major axis, earth radii
};
MeanMotionRecovery RecoverMeanMotion(double xincl, double eo, double xno);

// Steps 8-10, from the recovered semi-major axis and eo.
struct DensityFunction {
  double s4;      // density parameter, earth radii (1 + altitude)
  double qoms24;  // (q0 - s)^4, earth radii^4
  double perige;  // perigee height, km
};
DensityFunction DensityParameters(double aodp, double eo);

// Steps 11-13 and 15, from the recovery, the density function, eo, omegao
// (for c4's cos 2 omegao) and bstar.
struct DragCoefficients {
  double pinvsq, tsi, eta, etasq, eeta, psisq, coef, coef1;
  double c1, c2, c4;
};
DragCoefficients DragTerms(const MeanMotionRecovery& m, const DensityFunction& d, double eo,
                           double omegao, double bstar);

// Steps 17-18, from the recovery and pinvsq.
struct SecularRates {
  double theta4, temp1, temp2, temp3, x1m5th;
  double xmdot, omgdot, xhdot1, xnodot;
};
SecularRates SecularRatesOf(const MeanMotionRecovery& m, double pinvsq);

// The epoch inclination's share of the periodic terms (steps 14 and 19):
// from the recovery and xincl.
struct EpochShape {
  double cosio, sinio, x1mth2, x3thm1, x7thm1, xlcof, aycof;
};
EpochShape EpochShapeOf(const MeanMotionRecovery& m, double xincl);

// Everything above, plus xnodcf and t2cof (step 19), in one value: what both
// models compute at the epoch before their own additions.
struct EpochTerms {
  MeanMotionRecovery recovery;
  DensityFunction density;
  DragCoefficients drag;
  SecularRates rates;
  EpochShape shape;
  double xnodcf, t2cof;
};
EpochTerms EpochTermsOf(const ZvSatelliteData& elements);

// Step 22 without the near-earth drag refinements, from the elements, the
// epoch terms and tsince in minutes.
struct SecularUpdate {
  double xmdf, omgadf, xnoddf, xnode, tempa, tempe, templ;
};
SecularUpdate SecularUpdateOf(const ZvSatelliteData& elements, const EpochTerms& epoch,
                              double tsince);

// Steps 24 (beta, xn) to 33: a (earth radii) and e at tsince, omega, xl (mean
// longitude before the long-period term), xnode, xinc (the inclination that
// goes into xinck) and the epoch shape; writes x..zdot in km and km/s, or the
// decayed state when the orbit no longer exists (a <= 0, |e| >= 1,
// 1 - elsq <= 0, r <= 0). Callers check tempa <= 0 themselves.
void PeriodicsAndOutput(double a, double e, double omega, double xl, double xnode, double xinc,
                        const EpochShape& shape, ZvSatelliteData* SatStat);

// Whether the record's elements (and DeltaT) can be propagated at all:
// finite, 0 <= eo < 1, xno > 0.
bool ElementsInDomain(const ZvSatelliteData& elements);

// Whether the epoch terms came out finite and the recovered orbit lies
// above the density function's reference height (aodp > s4).
bool EpochTermsFinite(const EpochTerms& epoch);

// The two outcomes that are not a position: all six outputs NaN, or the
// Earth's centre at rest.
void WriteInvalid(ZvSatelliteData* SatStat);
void WriteDecayed(ZvSatelliteData* SatStat);

}  // namespace tletrack::model
