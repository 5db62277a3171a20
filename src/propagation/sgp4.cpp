#include <cmath>

#include "constants/model_constants.h"
#include "propagation/decay_search.h"
#include "propagation/prepared_trackers.h"
#include "propagation/sgp4_terms.h"
#include "propagation/trackers.h"
#include "tletrack.h"

namespace tletrack {

namespace model {

Sgp4Prepared PrepareSgp4(const ZvSatelliteData& elements) {
  Sgp4Prepared p;
  const ZvSatelliteData& k = elements;
  const std::optional<EpochTerms> initialised = PrepareEpoch(k);
  if (!initialised) return p;
  p.epoch = *initialised;
  const EpochTerms& epoch = p.epoch;
  const MeanMotionRecovery& m = epoch.recovery;
  const DensityFunction& d = epoch.density;
  const DragCoefficients& g = epoch.drag;
  const EpochShape& shape = epoch.shape;
  const double aodp = m.aodp;
  const double eo = k.eo;

  p.isimp = SimplifiedDragFlag(aodp, eo);

  // A circular orbit has no perigee for the J3 and drag terms of omega and M
  // to move: their limit is no contribution, where the formulas divide by 0.
  const double c3 = eo == 0 ? 0.0 : g.coef * g.tsi * a3ovk2 * m.xnodp * shape.sinio / eo;
  p.c5 = 2 * g.coef1 * aodp * m.betao2 * (1 + 2.75 * (g.etasq + g.eeta) + g.eeta * g.etasq);
  p.omgcof = k.bstar * c3 * std::cos(k.omegao);
  p.xmcof = g.eeta == 0 ? 0.0 : -kTwoThirds * g.coef * k.bstar / g.eeta;
  const double delmo_base = 1 + g.eta * std::cos(k.xmo);
  p.delmo = delmo_base * delmo_base * delmo_base;
  p.sinmo = std::sin(k.xmo);

  if (p.isimp == 0) {
    const double c1 = g.c1;
    const double c1sq = c1 * c1;
    p.d2 = 4 * aodp * g.tsi * c1sq;
    const double temp = p.d2 * g.tsi * c1 / 3;
    p.d3 = (17 * aodp + d.s4) * temp;
    p.d4 = 0.5 * temp * aodp * g.tsi * (221 * aodp + 31 * d.s4) * c1;
    p.t3cof = p.d2 + 2 * c1sq;
    p.t4cof = 0.25 * (3 * p.d3 + c1 * (12 * p.d2 + 10 * c1sq));
    p.t5cof = 0.2 * (3 * p.d4 + 12 * c1 * p.d3 + 6 * p.d2 * p.d2 + 15 * c1sq * (2 * p.d2 + c1sq));
  }
  p.usable = std::isfinite(p.c5) && std::isfinite(p.omgcof) && std::isfinite(p.xmcof) &&
             std::isfinite(p.t5cof);
  return p;
}

MeanOrbit EvaluateSgp4(const ZvSatelliteData& elements, const Sgp4Prepared& p, double tsince,
                       ZvSatelliteData* out) {
  if (!p.usable || !TsinceInDomain(tsince)) {
    WriteInvalid(out);
    return NoMeanOrbit();
  }
  const ZvSatelliteData& k = elements;
  const EpochTerms& epoch = p.epoch;
  const MeanMotionRecovery& m = epoch.recovery;
  const DragCoefficients& g = epoch.drag;
  const EpochShape& shape = epoch.shape;
  const double aodp = m.aodp;
  const double eo = k.eo;

  // Secular gravity and atmospheric drag.
  const SecularUpdate s = SecularUpdateOf(k, epoch, tsince);
  double omega = s.omgadf;
  double xmp = s.xmdf;
  double tempa = s.tempa;
  double tempe = s.tempe;
  double templ = s.templ;
  double sinxmp = 0;
  if (p.isimp == 0) {
    const double tsq = tsince * tsince;
    const double delomg = p.omgcof * tsince;
    const SinCos mdf = SinCosOf(s.xmdf);
    const double delm_base = 1 + g.eta * mdf.cos;
    const double delm = p.xmcof * (delm_base * delm_base * delm_base - p.delmo);
    const double temp = delomg + delm;
    xmp = s.xmdf + temp;
    omega = s.omgadf - temp;
    // xmp lies near xmdf but for orbits long past their epoch.
    const double moved = xmp - s.xmdf;
    sinxmp = std::fabs(moved) <= kSmallAngle ? Turned(mdf, moved).sin : SinCosOf(xmp).sin;
    const double tcube = tsq * tsince;
    const double tfour = tsince * tcube;
    tempa = tempa - p.d2 * tsq - p.d3 * tcube - p.d4 * tfour;
    tempe = tempe + k.bstar * p.c5 * (sinxmp - p.sinmo);
    templ = templ + p.t3cof * tcube + tfour * (p.t4cof + tsince * p.t5cof);
  }
  const double a = aodp * tempa * tempa;
  const double e = eo - tempe;
  // The c5 term swings e with the mean anomaly; the model runs out when the
  // swing's lowest point does, not at the phases that reach it. Once run out
  // it stays so: a drag term that raises e again (a negative one, forward)
  // does not lift an orbit that ran out nearer the epoch.
  const double swing = p.isimp == 0 ? k.bstar * p.c5 : 0.0;
  const double least_e =
      std::fmin(e + swing * sinxmp - std::fabs(swing), eo + swing * p.sinmo - std::fabs(swing));
  // Drag has brought the semi-major axis down to nothing or the mean orbit
  // out of the model's reach.
  if (!(tempa > 0) || MeanOrbitRunOut(a, least_e)) {
    WriteDecayed(out);
    return {a, e, least_e};
  }
  const double xl = xmp + omega + s.xnode + m.xnodp * templ;
  // The epoch inclination is the one oriented by, and its sine and cosine are known.
  const SinCos incl{shape.sinio, shape.cosio};
  PeriodicsAndOutput(a, e, omega, xl, s.xnode, k.xincl, &incl, shape, out);
  return {a, e, least_e};
}

MeanOrbit Sgp4Model(ZvSatelliteData* SatStat) {
  SatStat->iflag = 1;
  const Sgp4Prepared prepared = PrepareSgp4(*SatStat);
  SatStat->iflag = 0;
  return EvaluateSgp4(*SatStat, prepared, SatStat->DeltaT, SatStat);
}

}  // namespace model

void sgp4(ZvSatelliteData* SatStat) { model::TrackWithDecay(SatStat, model::Sgp4Model); }

}  // namespace tletrack
