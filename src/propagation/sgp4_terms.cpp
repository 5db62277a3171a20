#include "propagation/sgp4_terms.h"

#include <cmath>
#include <initializer_list>

#include "constants/model_constants.h"

namespace tletrack::model {

namespace {
constexpr double ck2x0p75 = 0.75 * ck2;
constexpr double ck2x1p5 = 1.5 * ck2;
constexpr double ck2x2 = 2 * ck2;
constexpr double ck2x3 = 3 * ck2;

// Perigee heights of the density function, km.
constexpr double kPerigeeHeightLimitKm = 156.0;
constexpr double kDensityFloorKm = 98.0;
constexpr double kDensityS0Km = 78.0;
constexpr double kDensityFloorSKm = 20.0;
constexpr double kDensityQ0Km = 120.0;

bool AllFinite(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}
}  // namespace

MeanMotionRecovery RecoverMeanMotion(double xincl, double eo, double xno) {
  MeanMotionRecovery m{};
  m.a1 = std::pow(xke / xno, kTwoThirds);
  m.cosio = std::cos(xincl);
  m.theta2 = m.cosio * m.cosio;
  m.x3thm1 = 3 * m.theta2 - 1;
  m.eosq = eo * eo;
  m.betao2 = 1 - m.eosq;
  m.betao = std::sqrt(m.betao2);
  m.del1 = ck2x1p5 * m.x3thm1 / (m.a1 * m.a1 * m.betao * m.betao2);
  m.ao = m.a1 * (1 - m.del1 * (kOneThird + m.del1 * (1 + k134Over81 * m.del1)));
  m.delo = ck2x1p5 * m.x3thm1 / (m.ao * m.ao * m.betao * m.betao2);
  m.xnodp = xno / (1 + m.delo);
  m.aodp = m.ao / (1 - m.delo);
  return m;
}

DensityFunction DensityParameters(double aodp, double eo) {
  DensityFunction d{};
  d.s4 = kDefaultS;
  const double q0ms = kDefaultQ0MinusS;
  d.qoms24 = q0ms * q0ms * q0ms * q0ms;
  d.perige = (aodp * (1 - eo) - 1) * xkmper;
  if (d.perige < kPerigeeHeightLimitKm) {
    d.s4 = d.perige - kDensityS0Km;
    if (d.perige <= kDensityFloorKm) d.s4 = kDensityFloorSKm;
    const double q = (kDensityQ0Km - d.s4) / xkmper;
    const double q2 = q * q;
    d.qoms24 = q2 * q2;
    d.s4 = d.s4 / xkmper + 1;
  }
  return d;
}

DragCoefficients DragTerms(const MeanMotionRecovery& m, const DensityFunction& d, double eo,
                           double omegao, double bstar) {
  DragCoefficients g{};
  const double aodp = m.aodp;
  g.pinvsq = 1 / (aodp * aodp * m.betao2 * m.betao2);
  g.tsi = 1 / (aodp - d.s4);
  g.eta = aodp * eo * g.tsi;
  g.etasq = g.eta * g.eta;
  g.eeta = eo * g.eta;
  g.psisq = std::fabs(1 - g.etasq);
  const double tsi2 = g.tsi * g.tsi;
  g.coef = d.qoms24 * tsi2 * tsi2;
  g.coef1 = g.coef / std::pow(g.psisq, 3.5);
  g.c2 = g.coef1 * m.xnodp *
         (aodp * (1 + 1.5 * g.etasq + g.eeta * (4 + g.etasq)) +
          ck2x0p75 * g.tsi / g.psisq * m.x3thm1 * (8 + 3 * g.etasq * (8 + g.etasq)));
  g.c1 = bstar * g.c2;
  const double x1mth2 = 1 - m.theta2;
  g.c4 = 2 * m.xnodp * g.coef1 * aodp * m.betao2 *
         (g.eta * (2 + 0.5 * g.etasq) + eo * (0.5 + 2 * g.etasq) -
          ck2x2 * g.tsi / (aodp * g.psisq) *
              (-3 * m.x3thm1 * (1 - 2 * g.eeta + g.etasq * (1.5 - 0.5 * g.eeta)) +
               0.75 * x1mth2 * (2 * g.etasq - g.eeta * (1 + g.etasq)) * std::cos(2 * omegao)));
  return g;
}

SecularRates SecularRatesOf(const MeanMotionRecovery& m, double pinvsq) {
  SecularRates s{};
  const double theta2 = m.theta2;
  s.theta4 = theta2 * theta2;
  s.j2_factor = ck2x3 * pinvsq * m.xnodp;
  s.j2_squared_factor = s.j2_factor * ck2 * pinvsq;
  s.j4_factor = ck4x1p25 * pinvsq * pinvsq * m.xnodp;
  s.xmdot = m.xnodp + 0.5 * s.j2_factor * m.betao * m.x3thm1 +
            0.0625 * s.j2_squared_factor * m.betao * (13 - 78 * theta2 + 137 * s.theta4);
  s.x1m5th = 1 - 5 * theta2;
  s.omgdot = -0.5 * s.j2_factor * s.x1m5th +
             0.0625 * s.j2_squared_factor * (7 - 114 * theta2 + 395 * s.theta4) +
             s.j4_factor * (3 - 36 * theta2 + 49 * s.theta4);
  s.xhdot1 = -s.j2_factor * m.cosio;
  s.xnodot = s.xhdot1 +
             (0.5 * s.j2_squared_factor * (4 - 19 * theta2) + 2 * s.j4_factor * (3 - 7 * theta2)) *
                 m.cosio;
  return s;
}

EpochShape EpochShapeOf(const MeanMotionRecovery& m, double xincl) {
  EpochShape s{};
  s.cosio = m.cosio;
  s.sinio = std::sin(xincl);
  s.x1mth2 = 1 - m.theta2;
  s.x3thm1 = m.x3thm1;
  s.x7thm1 = 7 * m.theta2 - 1;
  s.xlcof = 0.125 * a3ovk2 * s.sinio * (3 + 5 * s.cosio) / (1 + s.cosio);
  s.aycof = 0.25 * a3ovk2 * s.sinio;
  return s;
}

EpochTerms EpochTermsOf(const ZvSatelliteData& elements) {
  EpochTerms t{};
  t.recovery = RecoverMeanMotion(elements.xincl, elements.eo, elements.xno);
  t.density = DensityParameters(t.recovery.aodp, elements.eo);
  t.drag = DragTerms(t.recovery, t.density, elements.eo, elements.omegao, elements.bstar);
  t.rates = SecularRatesOf(t.recovery, t.drag.pinvsq);
  t.shape = EpochShapeOf(t.recovery, elements.xincl);
  t.xnodcf = 3.5 * t.recovery.betao2 * t.rates.xhdot1 * t.drag.c1;
  t.t2cof = 1.5 * t.drag.c1;
  return t;
}

SecularUpdate SecularUpdateOf(const ZvSatelliteData& elements, const EpochTerms& epoch,
                              double tsince) {
  SecularUpdate u{};
  u.xmdf = elements.xmo + epoch.rates.xmdot * tsince;
  u.omgadf = elements.omegao + epoch.rates.omgdot * tsince;
  u.xnoddf = elements.xnodeo + epoch.rates.xnodot * tsince;
  const double tsq = tsince * tsince;
  u.xnode = u.xnoddf + epoch.xnodcf * tsq;
  u.tempa = 1 - epoch.drag.c1 * tsince;
  u.tempe = elements.bstar * epoch.drag.c4 * tsince;
  u.templ = epoch.t2cof * tsq;
  return u;
}

KeplerSolution SolveKepler(double capu, double axn, double ayn) {
  KeplerSolution k{};
  k.epw = capu;
  SinCos at = SinCosOf(capu);
  // Newton's steps shrink as their squares times at most e / (2 (1 - e)):
  // after a step of kSettledStep, with e at most 0.9, the next one lies
  // below 2e-13 with every rounding counted, a fifth of the tolerance, so
  // its pass could only confirm.
  constexpr double kSettledStep = 1.0e-7;
  const bool settles = axn * axn + ayn * ayn <= 0.81;
  auto evaluate = [&] {
    ++k.passes;
    k.sinepw = at.sin;
    k.cosepw = at.cos;
    k.axn_sinepw = axn * k.sinepw;
    k.ayn_cosepw = ayn * k.cosepw;
    k.axn_cosepw = axn * k.cosepw;
    k.ayn_sinepw = ayn * k.sinepw;
  };
  while (k.passes < kKeplerPasses) {
    evaluate();
    double step = (capu - k.ayn_cosepw + k.axn_sinepw - k.epw) / (1 - k.axn_cosepw - k.ayn_sinepw);
    if (std::fabs(step) > kKeplerLargestStep)
      step = step > 0 ? kKeplerLargestStep : -kKeplerLargestStep;
    const double epw = step + k.epw;
    const double moved = epw - k.epw;
    if (std::fabs(moved) <= kKeplerTolerance) {
      k.converged = true;
      break;
    }
    if (k.passes < kKeplerPasses) {
      // The later iterates lie close to the one before: turn its sine and
      // cosine instead of taking them afresh.
      const double size = std::fabs(moved);
      at = size <= kTinyAngle        ? TurnedBy(at, TinyAngleSinVersine(moved))
           : size <= kSmallAngle     ? Turned(at, moved)
           : size <= kWideSmallAngle ? TurnedBy(at, WideSmallAngleSinVersine(moved))
                                     : SinCos{std::sin(epw), std::cos(epw)};
      k.epw = epw;
      if (settles && size <= kSettledStep) {
        evaluate();
        k.converged = true;
        break;
      }
    }
  }
  return k;
}

void PeriodicsAndOutput(double a, double e, double omega, double xl, double xnode, double xinc,
                        const SinCos* xinc_sincos, const EpochShape& shape,
                        ZvSatelliteData* SatStat) {
  // Past these bounds no conic exists any more: the model has run out.
  if (!(a > 0) || !(std::fabs(e) < 1)) {
    WriteDecayed(SatStat);
    return;
  }
  // a^1.5 as a times its square root: an ulp or two from pow at a fraction
  // of its cost; xn scales only the short-period velocity terms.
  const double xn = xke / (a * std::sqrt(a));

  // Long-period periodics.
  const SinCos om = SinCosOf(omega);
  const double axn = e * om.cos;
  // 1 / (a beta^2) with beta^2 taken as 1 - e^2 itself: its square root lay
  // on the way to Kepler's equation.
  double temp = 1 / (a * (1 - e * e));
  const double xll = temp * shape.xlcof * axn;
  const double aynl = temp * shape.aycof;
  const double xlt = xl + xll;
  const double ayn = e * om.sin + aynl;

  const KeplerSolution kepler = SolveKepler(rem(xlt - xnode), axn, ayn);
  // An eccentric anomaly the iteration never settled on is no position.
  if (!kepler.converged) {
    WriteInvalid(SatStat);
    return;
  }
  const double sinepw = kepler.sinepw;
  const double cosepw = kepler.cosepw;
  double temp3 = kepler.axn_sinepw;
  const double temp4 = kepler.ayn_cosepw;
  const double temp5 = kepler.axn_cosepw;
  const double temp6 = kepler.ayn_sinepw;

  // Short-period preliminaries.
  const double ecose = temp5 + temp6;
  const double esine = temp3 - temp4;
  const double elsq = axn * axn + ayn * ayn;
  temp = 1 - elsq;
  const double pl = a * temp;
  const double r = a * (1 - ecose);
  if (!(temp > 0) || !(r > 0)) {
    WriteDecayed(SatStat);
    return;
  }
  double temp1 = 1 / r;
  const double rdot = xke * std::sqrt(a) * esine * temp1;
  const double rfdot = xke * std::sqrt(pl) * temp1;
  double temp2 = a * temp1;
  const double betal = std::sqrt(temp);
  temp3 = 1 / (1 + betal);
  const double cosu = temp2 * (cosepw - axn + ayn * esine * temp3);
  const double sinu = temp2 * (sinepw - ayn - axn * esine * temp3);
  const double sin2u = 2 * sinu * cosu;
  const double cos2u = 2 * cosu * cosu - 1;
  temp = 1 / pl;
  temp1 = ck2 * temp;
  temp2 = temp1 * temp;

  // Short-period periodics.
  const double rk =
      r * (1 - 1.5 * temp2 * betal * shape.x3thm1) + 0.5 * temp1 * shape.x1mth2 * cos2u;
  const double du = 0.25 * temp2 * shape.x7thm1 * sin2u;
  const double dnode = 1.5 * temp2 * shape.cosio * sin2u;
  const double dinc = 1.5 * temp2 * shape.cosio * shape.sinio * cos2u;
  const double xnodek = xnode + dnode;
  const double rdotk = rdot - xn * temp1 * shape.x1mth2 * sin2u;
  const double rfdotk = rfdot + xn * temp1 * (shape.x1mth2 * cos2u + 1.5 * shape.x3thm1);

  // uk = u - du and xinck = xinc + dinc turn known values by small angles.
  const SinCos uk = TurnedBack(sinu, cosu, du);
  SinCos inck;
  if (xinc_sincos != nullptr && std::fabs(dinc) <= kSmallAngle) {
    inck = Turned(*xinc_sincos, dinc);
  } else {
    const double xinck = xinc + dinc;
    inck = SinCosOf(xinck);
  }
  WriteOrientedState(rk, uk, SinCosOf(xnodek), inck, rdotk, rfdotk, SatStat);
}

int SimplifiedDragFlag(double aodp, double eo) {
  // 1 + 220/xkmper: perigee radius below which only the simplified drag terms apply.
  constexpr double kSimpleDragLimit = 1.034492841559484;
  return aodp * (1 - eo) < kSimpleDragLimit ? 1 : 0;
}

bool ElementsInDomain(const ZvSatelliteData& elements) {
  return OrbitInDomain(elements) && std::isfinite(elements.bstar);
}

bool EpochElementsInDomain(const ZvSatelliteData& elements) {
  return OrbitElementsInDomain(elements) && std::isfinite(elements.bstar);
}

bool EpochTermsFinite(const EpochTerms& epoch) {
  const MeanMotionRecovery& m = epoch.recovery;
  const DragCoefficients& g = epoch.drag;
  const SecularRates& s = epoch.rates;
  return AllFinite({m.xnodp, m.aodp, g.tsi, g.coef, g.coef1, g.c1, g.c4, s.xmdot, s.omgdot,
                    s.xnodot, epoch.xnodcf, epoch.shape.xlcof}) &&
         m.xnodp > 0 && m.aodp > epoch.density.s4;
}

std::optional<EpochTerms> PrepareEpoch(const ZvSatelliteData& elements) {
  if (!EpochElementsInDomain(elements)) return std::nullopt;
  const EpochTerms epoch = EpochTermsOf(elements);
  if (!EpochTermsFinite(epoch)) return std::nullopt;
  return epoch;
}

}  // namespace tletrack::model
