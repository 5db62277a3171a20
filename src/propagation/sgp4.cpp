#include <cmath>

#include "propagation/model_constants.h"
#include "propagation/decay_search.h"
#include "propagation/sgp4_terms.h"
#include "tletrack.h"

namespace tletrack {

namespace model {

MeanOrbit Sgp4Model(ZvSatelliteData* SatStat) {
  const double tsince = SatStat->DeltaT;
  const ZvSatelliteData& k = *SatStat;
  const std::optional<EpochTerms> initialised = InitialiseEpoch(SatStat);
  if (!initialised) return NoMeanOrbit();
  const EpochTerms& epoch = *initialised;
  const MeanMotionRecovery& m = epoch.recovery;
  const DensityFunction& d = epoch.density;
  const DragCoefficients& g = epoch.drag;
  const EpochShape& shape = epoch.shape;
  const double aodp = m.aodp;
  const double eo = k.eo;

  const int isimp = SimplifiedDragFlag(aodp, eo);

  // A circular orbit has no perigee for the J3 and drag terms of omega and M
  // to move: their limit is no contribution, where the formulas divide by 0.
  const double c3 = eo == 0 ? 0.0 : g.coef * g.tsi * a3ovk2 * m.xnodp * shape.sinio / eo;
  const double c5 = 2 * g.coef1 * aodp * m.betao2 * (1 + 2.75 * (g.etasq + g.eeta) + g.eeta * g.etasq);
  const double omgcof = k.bstar * c3 * std::cos(k.omegao);
  const double xmcof = g.eeta == 0 ? 0.0 : -kTwoThirds * g.coef * k.bstar / g.eeta;
  const double delmo_base = 1 + g.eta * std::cos(k.xmo);
  const double delmo = delmo_base * delmo_base * delmo_base;
  const double sinmo = std::sin(k.xmo);

  double d2 = 0, d3 = 0, d4 = 0, t3cof = 0, t4cof = 0, t5cof = 0;
  if (isimp == 0) {
    const double c1 = g.c1;
    const double c1sq = c1 * c1;
    d2 = 4 * aodp * g.tsi * c1sq;
    const double temp = d2 * g.tsi * c1 / 3;
    d3 = (17 * aodp + d.s4) * temp;
    d4 = 0.5 * temp * aodp * g.tsi * (221 * aodp + 31 * d.s4) * c1;
    t3cof = d2 + 2 * c1sq;
    t4cof = 0.25 * (3 * d3 + c1 * (12 * d2 + 10 * c1sq));
    t5cof = 0.2 * (3 * d4 + 12 * c1 * d3 + 6 * d2 * d2 + 15 * c1sq * (2 * d2 + c1sq));
  }
  if (!std::isfinite(c5) || !std::isfinite(omgcof) ||
      !std::isfinite(xmcof) || !std::isfinite(t5cof)) {
    WriteInvalid(SatStat);
    return NoMeanOrbit();
  }

  // Secular gravity and atmospheric drag.
  const SecularUpdate s = SecularUpdateOf(k, epoch, tsince);
  double omega = s.omgadf;
  double xmp = s.xmdf;
  double tempa = s.tempa;
  double tempe = s.tempe;
  double templ = s.templ;
  if (isimp == 0) {
    const double tsq = tsince * tsince;
    const double delomg = omgcof * tsince;
    const double delm_base = 1 + g.eta * std::cos(s.xmdf);
    const double delm = xmcof * (delm_base * delm_base * delm_base - delmo);
    const double temp = delomg + delm;
    xmp = s.xmdf + temp;
    omega = s.omgadf - temp;
    const double tcube = tsq * tsince;
    const double tfour = tsince * tcube;
    tempa = tempa - d2 * tsq - d3 * tcube - d4 * tfour;
    tempe = tempe + k.bstar * c5 * (std::sin(xmp) - sinmo);
    templ = templ + t3cof * tcube + tfour * (t4cof + tsince * t5cof);
  }
  const double a = aodp * tempa * tempa;
  const double e = eo - tempe;
  // Drag has brought the semi-major axis down to nothing or the mean orbit
  // out of the model's reach.
  if (!(tempa > 0) || MeanOrbitRunOut(a, e)) {
    WriteDecayed(SatStat);
    return {a, e};
  }
  const double xl = xmp + omega + s.xnode + m.xnodp * templ;
  PeriodicsAndOutput(a, e, omega, xl, s.xnode, k.xincl, shape, SatStat);
  return {a, e};
}

}  // namespace model

void sgp4(ZvSatelliteData* SatStat) { model::TrackWithDecay(SatStat, model::Sgp4Model); }

}  // namespace tletrack
