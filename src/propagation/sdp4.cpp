#include <cmath>
#include <initializer_list>

#include "propagation/decay_search.h"
#include "propagation/deep_space.h"
#include "propagation/model_constants.h"
#include "propagation/sgp4_terms.h"
#include "propagation/tracker_output.h"
#include "tletrack.h"

namespace tletrack {

namespace model {

// SGP4's epoch terms and secular update without the near-earth drag
// refinements, with the lunar-solar and resonance terms on the mean elements.
MeanOrbit Sdp4Model(ZvSatelliteData* SatStat) {
  const double tsince = SatStat->DeltaT;
  const ZvSatelliteData& k = *SatStat;
  const std::optional<EpochTerms> initialised = InitialiseEpoch(SatStat);
  if (!initialised) return NoMeanOrbit();
  const EpochTerms& epoch = *initialised;
  const MeanMotionRecovery& m = epoch.recovery;
  const SecularRates& rates = epoch.rates;
  const EpochShape& shape = epoch.shape;
  const double sing = std::sin(k.omegao);
  const double cosg = std::cos(k.omegao);

  // One state per call: nothing of this propagation outlives it.
  deep::DeepSpaceState state;
  deep::dpinit(&state, m.eosq, shape.sinio, shape.cosio, m.betao, m.aodp, m.theta2, sing, cosg,
               m.betao2, rates.xmdot, rates.omgdot, rates.xnodot, m.xnodp, SatStat);

  // Secular gravity, drag and the deep-space secular terms.
  SecularUpdate s = SecularUpdateOf(k, epoch, tsince);
  double em = 0;
  double xinc = 0;
  double xn = m.xnodp;
  deep::dpsec(&state, &s.xmdf, &s.omgadf, &s.xnode, &em, &xinc, &xn, tsince);
  const double a = std::pow(xke / xn, kTwoThirds) * s.tempa * s.tempa;
  double e = em - s.tempe;
  // Mean elements that are not numbers (a resonance run past its bound) are
  // no orbit, not a decayed one.
  if (std::isnan(a) || std::isnan(e)) {
    WriteInvalid(SatStat);
    return NoMeanOrbit();
  }
  const MeanOrbit mean{a, e};
  // Drag has brought the semi-major axis down to nothing or the mean orbit
  // out of the model's reach.
  if (!(s.tempa > 0) || MeanOrbitRunOut(a, e)) {
    WriteDecayed(SatStat);
    return mean;
  }
  double xmam = s.xmdf + m.xnodp * s.templ;

  // Deep-space periodic terms.
  deep::dpper(&state, &e, &xinc, &s.omgadf, &s.xnode, &xmam);
  const double xl = xmam + s.omgadf + s.xnode;
  // Mean elements that are not numbers (an epoch outside the calendar, a
  // resonance run past its bound) are no orbit, not a decayed one.
  for (const double v : {a, e, xinc, s.omgadf, s.xnode, xl}) {
    if (!std::isfinite(v)) {
      WriteInvalid(SatStat);
      return mean;
    }
  }

  // The short-period terms keep the epoch inclination's cosio, sinio and
  // their functions, but orient the orbit by the perturbed xinc.
  PeriodicsAndOutput(a, e, s.omgadf, xl, s.xnode, xinc, shape, SatStat);
  return mean;
}

}  // namespace model

void sdp4(ZvSatelliteData* SatStat) { model::TrackWithDecay(SatStat, model::Sdp4Model); }

}  // namespace tletrack
