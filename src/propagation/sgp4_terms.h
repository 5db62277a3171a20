// The parts of the SGP4 family that the near-earth and the deep-space model
// share: recovery of the mean motion, the density function, the drag
// coefficients, the secular rates, the epoch shape terms, and everything from
// the long-period periodics to the scaled output.
//
// Domain: callers start with PrepareEpoch, which gives nothing for elements
// the models cannot use. During propagation a model that has
// run out (drag has used up the orbit, tempa <= 0, or the osculating conic no
// longer exists) writes the decayed state (tracker_output.h).
#pragma once

#include <optional>

#include "propagation/tracker_output.h"
#include "tletrack.h"

namespace tletrack::model {

// Mean motion and semi-major axis recovered from the element set's xno,
// from xincl, eo and xno.
struct MeanMotionRecovery {
  double cosio, theta2, x3thm1, eosq, betao2, betao;
  double a1, del1, ao, delo;
  double xnodp;  // recovered mean motion, rad/min
  double aodp;   // recovered semi-major axis, earth radii
};
MeanMotionRecovery RecoverMeanMotion(double xincl, double eo, double xno);

// Power-law density parameters, from the recovered semi-major axis and eo.
struct DensityFunction {
  double s4;      // density parameter, earth radii (1 + altitude)
  double qoms24;  // (q0 - s)^4, earth radii^4
  double perige;  // perigee height, km
};
DensityFunction DensityParameters(double aodp, double eo);

// Drag coefficients c1, c2, c4 and their helpers, from the recovery, the
// density parameters, eo, omegao (for c4's cos 2 omegao) and bstar.
struct DragCoefficients {
  double pinvsq, tsi, eta, etasq, eeta, psisq, coef, coef1;
  double c1, c2, c4;
};
DragCoefficients DragTerms(const MeanMotionRecovery& m, const DensityFunction& d, double eo,
                           double omegao, double bstar);

// Secular rates of M, omega and the node from J2 and J4, from the recovery
// and pinvsq.
struct SecularRates {
  double theta4, temp1, temp2, temp3, x1m5th;
  double xmdot, omgdot, xhdot1, xnodot;
};
SecularRates SecularRatesOf(const MeanMotionRecovery& m, double pinvsq);

// The epoch inclination's share of the periodic terms, from the recovery
// and xincl.
struct EpochShape {
  double cosio, sinio, x1mth2, x3thm1, x7thm1, xlcof, aycof;
};
EpochShape EpochShapeOf(const MeanMotionRecovery& m, double xincl);

// Everything above, plus the drag rates xnodcf and t2cof, in one value: what
// both models compute at the epoch before their own additions, from the
// record's elements.
struct EpochTerms {
  MeanMotionRecovery recovery;
  DensityFunction density;
  DragCoefficients drag;
  SecularRates rates;
  EpochShape shape;
  double xnodcf, t2cof;
};
EpochTerms EpochTermsOf(const ZvSatelliteData& elements);

// Secular gravity and the drag terms both models share (not the near-earth
// refinements), from the elements, the epoch terms and tsince in minutes.
struct SecularUpdate {
  double xmdf, omgadf, xnoddf, xnode, tempa, tempe, templ;
};
SecularUpdate SecularUpdateOf(const ZvSatelliteData& elements, const EpochTerms& epoch,
                              double tsince);

// Kepler's equation in the model's form: capu = rem(xlt - xnode) and the
// long-period eccentricity components axn, ayn. At most kKeplerPasses passes,
// each Newton step cut to +-kKeplerLargestStep, ending at a correction of at
// most kKeplerTolerance; every value returned belongs to the last iterate
// evaluated, temp2. converged is false when the passes ran out first.
struct KeplerSolution {
  double temp2;  // the last iterate at which the terms below were evaluated
  double sinepw, cosepw, temp3, temp4, temp5, temp6;
  int passes;
  bool converged;
};
KeplerSolution SolveKepler(double capu, double axn, double ayn);

// Long-period periodics, Kepler's equation, short-period periodics and the
// scaled output, from a (earth radii) and e at tsince, omega, xl (mean
// longitude before the long-period term), xnode, xinc (the inclination that
// goes into xinck) and the epoch shape; writes x..zdot in km and km/s, or the
// decayed state when the orbit no longer exists (a <= 0, |e| >= 1,
// 1 - elsq <= 0, r <= 0). Callers check tempa <= 0 themselves. A small
// negative e is kept: it is the same conic with the perigee turned by pi.
void PeriodicsAndOutput(double a, double e, double omega, double xl, double xnode, double xinc,
                        const EpochShape& shape, ZvSatelliteData* SatStat);

// SGP4 alone: 1 (simplified drag) when the perigee radius aodp (1 - eo) lies
// under 1 + 220 km/xkmper, else 0.
int SimplifiedDragFlag(double aodp, double eo);

// OrbitInDomain, and a finite bstar.
bool ElementsInDomain(const ZvSatelliteData& elements);
// The same without DeltaT.
bool EpochElementsInDomain(const ZvSatelliteData& elements);

// Whether the epoch terms came out finite and the recovered orbit lies
// above the density function's reference height (aodp > s4).
bool EpochTermsFinite(const EpochTerms& epoch);

// The start both SGP4 and SDP4 share: the domain checked and the epoch
// terms derived, from elements whatever their DeltaT; nothing when the
// elements or their terms are unusable.
std::optional<EpochTerms> PrepareEpoch(const ZvSatelliteData& elements);

}  // namespace tletrack::model
