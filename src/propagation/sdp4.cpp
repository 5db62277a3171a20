#include <cmath>
#include <initializer_list>

#include "propagation/deep_space.h"
#include "propagation/model_constants.h"
#include "propagation/sgp4_terms.h"
#include "propagation/tracker_output.h"
#include "tletrack.h"

namespace tletrack {

// SGP4's epoch terms and secular update without the near-earth drag
// refinements, with the lunar-solar and resonance terms on the mean elements.
void sdp4(ZvSatelliteData* SatStat) {
  using namespace model;
  const double tsince = SatStat->DeltaT;
  const ZvSatelliteData& k = *SatStat;
  const std::optional<EpochTerms> initialised = InitialiseEpoch(SatStat);
  if (!initialised) return;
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
  // Drag has brought the semi-major axis down to nothing.
  if (!(s.tempa > 0)) {
    WriteDecayed(SatStat);
    return;
  }
  const double a = std::pow(xke / xn, kTwoThirds) * s.tempa * s.tempa;
  double e = em - s.tempe;
  double xmam = s.xmdf + m.xnodp * s.templ;

  // Deep-space periodic terms.
  deep::dpper(&state, &e, &xinc, &s.omgadf, &s.xnode, &xmam);
  const double xl = xmam + s.omgadf + s.xnode;
  // Mean elements that are not numbers (an epoch outside the calendar, a
  // resonance run past its bound) are no orbit, not a decayed one.
  for (const double v : {a, e, xinc, s.omgadf, s.xnode, xl}) {
    if (!std::isfinite(v)) {
      WriteInvalid(SatStat);
      return;
    }
  }

  // The short-period terms keep the epoch inclination's cosio, sinio and
  // their functions, but orient the orbit by the perturbed xinc.
  PeriodicsAndOutput(a, e, s.omgadf, xl, s.xnode, xinc, shape, SatStat);
}

}  // namespace tletrack
