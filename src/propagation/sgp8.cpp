// SGP8: near-earth gravity and drag with the drag effects on mean motion and
// eccentricity integrated in closed form through a time-power-law fit.
#include <cmath>
#include <limits>

#include "constants/model_constants.h"
#include "propagation/decay_search.h"
#include "propagation/prepared_trackers.h"
#include "propagation/sgp8_terms.h"
#include "propagation/tracker_output.h"
#include "propagation/trackers.h"
#include "tletrack.h"

namespace tletrack {

namespace model {

namespace {
// This and kSevenThirds come from Kepler's third law, where a goes as n^(-2/3), so rates of the
// semi-major axis turn into rates of mean motion.
constexpr double kFourThirds = 1.3333333333333333;
constexpr double s = kDefaultS;  // density reference radius, earth radii
constexpr double kMinutesPerDay = 1440;
// Below this mean-motion rate per day drag is taken as linear in time.
constexpr double kSimplifiedDragBound = 0.00216;
// Keep the squares in the fit's discriminant away from underflow.
constexpr double kFitScale = 1.0e9;
// Must stay the square of kFitScale: in the discriminant tmnddt squared carries the scale twice,
// and the product xndt * xntrdt gets it from here. pp is a ratio of such terms, so the scale
// cancels.
constexpr double kFitScaleSquared = 1.0e18;

// NaN compares unequal to zero, so the finiteness test is what stops it from passing as a usable
// divisor.
bool nonzero(double denominator) { return denominator != 0 && std::isfinite(denominator); }
}  // namespace

// Differentiates the epoch drag rates of Sgp8EpochOf analytically, then fits the power law to the
// results. The reset at the top leaves the fit fields zero when the simplified branch returns
// early, so isimp has to be checked before they are read.
bool Sgp8DragOf(const Sgp8Epoch& e, Sgp8Drag* drag) {
  *drag = Sgp8Drag{};
  const double eo = e.eo;
  const double eosq = e.eosq;
  const double eta = e.eta;
  const double eta2 = e.eta2;
  const double eeta = e.eeta;
  const double d1 = e.d1;
  const double d2 = e.d2;
  const double d3 = e.d3;
  const double d4 = e.d4;
  const double d5 = e.d5;
  const double b1 = e.b1;
  const double b2 = e.b2;
  const double b3 = e.b3;
  const double c0 = e.c0;
  const double c1 = e.c1;
  const double c4 = e.c4;
  const double c5 = e.c5;
  const double xndt = e.xndt;
  const double xndtn = e.xndtn;
  const double cosg = e.cosg;
  const double sing = e.sing;
  const double cos2g = e.cos2g;
  const double xgdt1 = e.xgdt1;

  // xndtn is per minute: 1.0e-6 gives 0.00144 a day and takes this branch, 2.0e-6 gives 0.00288
  // and goes on to the fit. A zero bstar also ends here, as xndt is then zero and the fit's
  // discriminant would vanish.
  if (std::fabs(xndtn * kMinutesPerDay) < kSimplifiedDragBound) {
    drag->isimp = 1;
    // Holds the perigee radius a(1 - e) fixed to first order: with a going as n^(-2/3), a rising
    // mean motion has to lower the eccentricity at this rate.
    drag->edot = kMinusTwoThirds * xndtn * (1 - eo);
    return std::isfinite(drag->edot);
  }

  const double d6 = eta * (30 + 22.5 * eta2);
  const double d7 = eta * (5 + 12.5 * eta2);
  const double d8 = 1 + eta2 * (6.75 + eta2);
  const double c8 = d1 * d7 * b2;
  const double c9 = d5 * d8 * b3;
  const double edot = -c0 * (eta * (4 + eta2 + eosq * (15.5 + 7 * eta2)) + eo * (5 + 15 * eta2) +
                             d1 * d6 * b1 + c8 * cos2g + c9 * sing);
  const double d20 = kOneThird * xndtn;
  // From here, names such as aldtal, tsdtts, psdtps and c0dtc0 hold a quantity's rate divided by
  // the quantity itself, so the rate of a product is a sum of these weighted by the exponents.
  const double aldtal = eo * edot / e.alpha2;
  const double tsdtts = 2 * e.aodp * e.tsi * (d20 * e.betao2 + eo * edot);
  const double etdt = (edot + eo * tsdtts) * e.tsi * s;
  const double psdtps = -eta * etdt * e.psim2;
  const double sin2g = 2 * sing * cosg;
  // Mirrors the factors of c0 in Sgp8EpochOf: n times a gives d20, tsi^4 gives 4, psim2^3.5 gives
  // -7 and 1/sqrt(alpha2) gives -1. A change to c0 there has to be carried over here.
  const double c0dtc0 = d20 + 4 * tsdtts - aldtal - 7 * psdtps;
  const double c1dtc1 = xndtn + 4 * aldtal + c0dtc0;
  const double d9 = eta * (6 + 68 * eosq) + eo * (20 + 15 * eta2);
  const double d10 = 5 * eta * (4 + eta2) + eo * (17 + 68 * eta2);
  const double d11 = eta * (72 + 18 * eta2);
  const double d12 = eta * (30 + 10 * eta2);
  const double d13 = 5 + 11.25 * eta2;
  const double d14 = tsdtts - 2 * psdtps;
  const double d15 = 2 * (d20 + eo * edot / e.betao2);
  const double d1dt = d1 * (d14 + d15);
  const double d2dt = etdt * d11;
  const double d3dt = etdt * d12;
  const double d4dt = etdt * d13;
  const double d5dt = d5 * d14;
  const double c4dt = b2 * (d1dt * d3 + d1 * d3dt);
  const double c5dt = b3 * (d5dt * d4 + d5 * d4dt);
  // Rate of the bracket that multiplies c1 in xndt. The xgdt1 part appears because the perigee
  // turns, which changes cos2g and sing.
  const double d16 = d9 * etdt + d10 * edot + b1 * (d1dt * d2 + d1 * d2dt) + c4dt * cos2g +
                     c5dt * sing + xgdt1 * (c5 * cosg - 2 * c4 * sin2g);
  const double xnddt = c1dtc1 * xndt + c1 * d16;
  const double eddot =
      c0dtc0 * edot - c0 * ((4 + 3 * eta2 + 30 * eeta + eosq * (15.5 + 21 * eta2)) * etdt +
                            (5 + 15 * eta2 + eeta * (31 + 14 * eta2)) * edot +
                            b1 * (d1dt * d6 + d1 * etdt * (30 + 67.5 * eta2)) +
                            b2 * (d1dt * d7 + d1 * etdt * (5 + 37.5 * eta2)) * cos2g +
                            b3 * (d5dt * d8 + d5 * etdt * eta * (13.5 + 4 * eta2)) * sing +
                            xgdt1 * (c9 * cosg - 2 * c8 * sin2g));
  const double d25 = edot * edot;
  // The rate of xndt/xnodp, by the quotient rule.
  const double d17 = xnddt / e.xnodp - xndtn * xndtn;
  const double tsddts =
      2 * tsdtts * (tsdtts - d20) +
      e.aodp * e.tsi * (kTwoThirds * e.betao2 * d17 - 4 * d20 * eo * edot + 2 * (d25 + eo * eddot));
  const double etddt = (eddot + 2 * edot * tsdtts) * e.tsi * s + tsddts * eta;
  const double d18 = tsddts - tsdtts * tsdtts;
  // psdtps is -eta*etdt*psim2, so psdtps^2/eta2 is (etdt*psim2)^2 for any
  // eta; for a circular orbit (eta = 0) that is its limit, not 0/0.
  const double psdtps2ovet2 =
      eta2 != 0 ? psdtps * psdtps / eta2 : (etdt * e.psim2) * (etdt * e.psim2);
  const double d19 = -psdtps2ovet2 - eta * etddt * e.psim2 - psdtps * psdtps;
  const double d23 = etdt * etdt;
  const double d1ddt =
      d1dt * (d14 + d15) + d1 * (d18 - 2 * d19 + kTwoThirds * d17 +
                                 2 * (e.alpha2 * d25 / e.betao2 + eo * eddot) / e.betao2);
  const double sum =
      c1dtc1 * d16 + d9 * etddt + d10 * eddot + d23 * (6 + 30 * eeta + 68 * eosq) +
      etdt * edot * (40 + 30 * eta2 + 272 * eeta) + d25 * (17 + 68 * eta2) +
      b1 * (d1ddt * d2 + 2 * d1dt * d2dt + d1 * (etddt * d11 + d23 * (72 + 54 * eta2))) +
      b2 * cos2g * (d1ddt * d3 + 2 * d1dt * d3dt + d1 * (etddt * d12 + d23 * (30 + 30 * eta2))) +
      b3 * sing *
          ((d5dt * d14 + d5 * (d18 - 2 * d19)) * d4 + 2 * d4dt * d5dt +
           d5 * (etddt * d13 + 22.5 * eta * d23)) +
      xgdt1 * ((7 * d20 + 4 * eo * edot / e.betao2) * (c5 * cosg - 2 * c4 * sin2g) +
               2 * c5dt * cosg - 4 * c4dt * sin2g - xgdt1 * (c5 * sing + 4 * c4 * cos2g));
  // Third derivative of the mean motion, from differentiating xnddt once more; the fit needs it to
  // fix its third unknown.
  const double xntrdt = c1 * sum +
                        xndt * (kFourThirds * d17 + 3 * (d25 + eo * eddot) / e.alpha2 -
                                6 * aldtal * aldtal + 4 * d18 - 7 * d19) +
                        c1dtc1 * xnddt;

  // Fit xn(t) = xnodp + xnd*(1 - (1 - ggamma*t)^pp) and the like for em,
  // matching the first three derivatives at epoch.
  drag->edot = edot;
  const double tmnddt = xnddt * kFitScale;
  const double temp = tmnddt * tmnddt - xndt * kFitScaleSquared * xntrdt;
  if (!nonzero(temp)) return false;
  // Worked case, leaving out the common scale: derivatives 3, -6 and 6 give temp = 36 - 18 = 18,
  // so pp = (18 + 36)/18 = 3, then ggamma = 1 and xnd = 1. Differentiating 1 - (1 - t)^3 at t = 0
  // returns 3, -6 and 6.
  drag->pp = (temp + tmnddt * tmnddt) / temp;
  if (!nonzero(xnddt * (drag->pp - 2))) return false;
  drag->ggamma = -xntrdt / (xnddt * (drag->pp - 2));
  if (!nonzero(drag->pp * drag->ggamma)) return false;
  drag->xnd = xndt / (drag->pp * drag->ggamma);
  if (!nonzero(edot * drag->ggamma)) return false;
  // The eccentricity shares ggamma with the mean motion, so only edot and eddot are matched here.
  drag->qq = 1 - eddot / (edot * drag->ggamma);
  if (!nonzero(drag->qq * drag->ggamma)) return false;
  drag->ed = edot / (drag->qq * drag->ggamma);
  // At pp = -1 the integral of the power law is a logarithm, which the closed form for z1 cannot
  // express, so the fit is refused.
  if (!nonzero(drag->ggamma * (drag->pp + 1))) return false;
  drag->ovgpp = 1 / (drag->ggamma * (drag->pp + 1));
  return std::isfinite(drag->xnd) && std::isfinite(drag->qq) && std::isfinite(drag->ed) &&
         std::isfinite(drag->ovgpp);
}

// z1 is the time integral of xn - xnodp, the extra mean anomaly gained by the changed mean motion.
// Both the linear and the power-law branch return the epoch values and z1 = 0 at tsince = 0.
Sgp8DragAt Sgp8DragAtTsince(const Sgp8Epoch& e, const Sgp8Drag& drag, double tsince) {
  if (drag.isimp == 1) {
    return {e.xnodp + e.xndt * tsince, e.eo + drag.edot * tsince, 0.5 * e.xndt * tsince * tsince};
  }
  // The base reaches zero at tsince = 1/ggamma, which lies after the epoch for a positive ggamma
  // and before it for a negative one.
  const double temp = 1 - drag.ggamma * tsince;
  if (temp > 0) {
    const double temp1 = std::pow(temp, drag.pp);
    return {e.xnodp + drag.xnd * (1 - temp1), e.eo + drag.ed * (1 - std::pow(temp, drag.qq)),
            drag.xnd * (tsince + drag.ovgpp * (temp * temp1 - 1))};
  }
  // The power law has run out: its values as the base reaches 0. A negative
  // power has grown without bound on the way there, and the model ended
  // with it; taking the finite value instead would raise the orbit again.
  if (drag.pp < 0 || drag.qq < 0) {
    // Sgp8PositionOf answers an infinite xn or em with the decayed state. z1 stays finite, so that
    // xmam does not turn into NaN and make the result invalid instead.
    const double inf = std::numeric_limits<double>::infinity();
    return {drag.pp < 0 ? inf : e.xnodp + drag.xnd, drag.qq < 0 ? inf : e.eo + drag.ed,
            drag.xnd * (tsince - drag.ovgpp)};
  }
  return {e.xnodp + drag.xnd, e.eo + drag.ed, drag.xnd * (tsince - drag.ovgpp)};
}

// The drag is derived only after Sgp8EpochOf succeeds, because a failure there leaves the epoch
// partly filled.
Sgp8Prepared PrepareSgp8(const ZvSatelliteData& elements) {
  Sgp8Prepared p;
  p.usable = Sgp8EpochOf(elements, &p.epoch) && Sgp8DragOf(p.epoch, &p.drag);
  return p;
}

// Reads the orbit from p alone, so one preparation serves any number of times.
MeanOrbit EvaluateSgp8(const ZvSatelliteData& /*elements*/, const Sgp8Prepared& p, double tsince,
                       ZvSatelliteData* out) {
  if (!TsinceInDomain(tsince) || !p.usable) {
    WriteInvalid(out);
    return NoMeanOrbit();
  }
  const Sgp8Epoch& e = p.epoch;
  double xmam = rem(e.xmo + e.xlldot * tsince);
  double omgasm = e.omegao + e.omgdt * tsince;
  double xnodes = e.xnodeo + e.xnodot * tsince;
  const Sgp8DragAt at = Sgp8DragAtTsince(e, p.drag, tsince);
  // The J2 rates go as n/a^2, that is n^(7/3), so a relative change of n alters them by 7/3 of it.
  // Using the integral z1 gives the accumulated angle directly.
  const double z7 = kSevenThirds * at.z1 / e.xnodp;
  xmam = rem(xmam + at.z1 + z7 * e.xmdt1);
  omgasm = omgasm + z7 * e.xgdt1;
  xnodes = xnodes + z7 * e.xhdt1;

  return Sgp8PositionOf(e, {at.xn, at.em, xmam, omgasm, xnodes}, e.sinio2, out);
}

// Elements and output are the same record here; that works because the preparation is complete and
// DeltaT is passed by value before anything is written.
MeanOrbit Sgp8Model(ZvSatelliteData* SatStat) {
  SatStat->iflag = 1;
  const Sgp8Prepared prepared = PrepareSgp8(*SatStat);
  return EvaluateSgp8(*SatStat, prepared, SatStat->DeltaT, SatStat);
}

}  // namespace model

void sgp8(ZvSatelliteData* SatStat) { model::TrackWithDecay(SatStat, model::Sgp8Model); }

}  // namespace tletrack
