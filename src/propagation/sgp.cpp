#include <cmath>

#include "constants/model_constants.h"
#include "propagation/decay_search.h"
#include "propagation/prepared_trackers.h"
#include "propagation/sgp_terms.h"
#include "propagation/tracker_output.h"
#include "propagation/trackers.h"
#include "tletrack.h"

namespace tletrack {

namespace model {

namespace {
constexpr double c1 = 0.0008119620000000001;  // 1.5 * ck2
constexpr double c2 = 0.000135327;            // ck2/4
constexpr double c3 = 0.000270654;            // ck2/2
constexpr double c4 = -0.001172534860005764;  // xj3/(4 ck2)
// The least eccentricity, and the convergence bound of Kepler's equation.
constexpr double kTolerance = 1.0e-12;
}  // namespace

SgpEpoch SgpEpochOf(const ZvSatelliteData& elements) {
  const ZvSatelliteData& k = elements;
  const double eo = k.eo;
  const double xno = k.xno;
  SgpEpoch ep{};
  ep.cosio = std::cos(k.xincl);
  ep.sinio = std::sin(k.xincl);
  const double cosio = ep.cosio;
  const double sinio = ep.sinio;
  ep.a1 = std::pow(xke / xno, kTwoThirds);
  ep.d1 = c1 / ep.a1 / ep.a1 * (3 * cosio * cosio - 1) / std::pow(1 - eo * eo, 1.5);
  const double d1 = ep.d1;
  ep.ao = ep.a1 * (1 - d1 * kOneThird - d1 * d1 - k134Over81 * d1 * d1 * d1);
  ep.po = ep.ao * (1 - eo * eo);
  ep.qo = ep.ao * (1 - eo);
  ep.xlo = k.xmo + k.omegao + k.xnodeo;
  ep.d1o = c3 * sinio * sinio;
  ep.d2o = c2 * (7 * cosio * cosio - 1);
  ep.d3o = c1 * cosio;
  ep.d4o = ep.d3o * sinio;
  ep.po2no = xno / (ep.po * ep.po);
  ep.omgdt = c1 * ep.po2no * (5 * cosio * cosio - 1);
  ep.xnodot = -2 * ep.d3o * ep.po2no;
  ep.c5 = 0.5 * c4 * sinio * (3 + 5 * cosio) / (1 + cosio);
  ep.c6 = c4 * sinio;
  return ep;
}

SgpSecular SgpSecularOf(const ZvSatelliteData& elements, const SgpEpoch& epoch, double tsince) {
  const ZvSatelliteData& k = elements;
  SgpSecular s{};
  // The drag acts through the mean motion's derivatives.
  const double xn = k.xno + (2 * k.xndt2o + 3 * k.xndd6o * tsince) * tsince;
  s.ran_out = !(xn > 0);
  // (xno / xn)^(2/3). Drag moves xn from xno by less than a part in a
  // thousand for years: there the binomial series in u = (xn - xno) / xno,
  // whose terms left out lie a hundredth of an ulp down, as ResonantAxis
  // takes it; beyond, the cube root of the square (an ulp or two from pow).
  const double u = (xn - k.xno) / k.xno;
  if (std::fabs(u) <= kSeriesReach) {
    s.a = epoch.ao * TwoThirdsPowerSeries(u);
  } else {
    const double ratio = k.xno / xn;
    s.a = epoch.ao * std::cbrt(ratio * ratio);
  }
  s.e = kTolerance;
  if (s.a > epoch.qo) s.e = 1 - epoch.qo / s.a;
  s.p = s.a * (1 - s.e * s.e);
  s.xnodes = k.xnodeo + epoch.xnodot * tsince;
  s.omgas = k.omegao + epoch.omgdt * tsince;
  s.xls =
      rem(epoch.xlo +
          (k.xno + epoch.omgdt + epoch.xnodot + (k.xndt2o + k.xndd6o * tsince) * tsince) * tsince);
  return s;
}

double ClampedCorrection(double tem5) {
  const double tem2 = std::fabs(tem5);
  if (tem2 > 1) tem5 = tem2 / tem5;
  return tem5;
}

SgpKepler SolveSgpKepler(double u, double axnsl, double aynsl) {
  SgpKepler k{};
  k.eo1 = u;
  double tem5 = 1;
  // The models' own sine and cosine, within an ulp or two of the
  // library's; each later iterate turns them by its correction, as SGP4's
  // iteration does, where the library took them afresh on every pass.
  SinCos at = SinCosOf(k.eo1);
  for (;;) {
    k.sineo1 = at.sin;
    k.coseo1 = at.cos;
    if (std::fabs(tem5) < kTolerance) break;
    if (k.corrections >= kKeplerPasses) break;
    ++k.corrections;
    tem5 = (u - aynsl * k.coseo1 + axnsl * k.sineo1 - k.eo1) /
           (1 - k.coseo1 * axnsl - k.sineo1 * aynsl);
    tem5 = ClampedCorrection(tem5);
    const double eo1 = k.eo1 + tem5;
    const double moved = eo1 - k.eo1;
    const double size = std::fabs(moved);
    at = size <= kTinyAngle        ? TurnedBy(at, TinyAngleSinVersine(moved))
         : size <= kSmallAngle     ? Turned(at, moved)
         : size <= kWideSmallAngle ? TurnedBy(at, WideSmallAngleSinVersine(moved))
                                   : SinCosOf(eo1);
    k.eo1 = eo1;
  }
  k.converged = std::fabs(tem5) < kTolerance;
  return k;
}

SgpPrepared PrepareSgp(const ZvSatelliteData& elements) {
  SgpPrepared p;
  const ZvSatelliteData& k = elements;
  if (!OrbitElementsInDomain(k) || !std::isfinite(k.xndt2o) || !std::isfinite(k.xndd6o)) return p;
  p.epoch = SgpEpochOf(k);
  const SgpEpoch& ep = p.epoch;
  p.usable = ep.ao > 0 && std::isfinite(ep.ao) && std::isfinite(ep.po2no) && std::isfinite(ep.c5);
  return p;
}

MeanOrbit EvaluateSgp(const ZvSatelliteData& elements, const SgpPrepared& p, double tsince,
                      ZvSatelliteData* out) {
  if (!p.usable || !TsinceInDomain(tsince)) {
    WriteInvalid(out);
    return NoMeanOrbit();
  }
  const ZvSatelliteData& k = elements;
  const SgpEpoch& ep = p.epoch;
  const SgpSecular s = SgpSecularOf(k, ep, tsince);
  const MeanOrbit mean{s.a, s.e};
  if (s.ran_out || MeanOrbitRunOut(s.a, s.e)) {
    WriteDecayed(out);
    return mean;
  }
  const double a = s.a;
  const double e = s.e;

  // Long-period periodics.
  const SinCos omgas = SinCosOf(s.omgas);
  const double axnsl = e * omgas.cos;
  const double aynsl = e * omgas.sin - ep.c6 / s.p;
  const double xl = rem(s.xls - ep.c5 / s.p * axnsl);

  const SgpKepler kepler = SolveSgpKepler(rem(xl - s.xnodes), axnsl, aynsl);
  // An eccentric anomaly the iteration never settled on is no position.
  if (!kepler.converged) {
    WriteInvalid(out);
    return mean;
  }
  const double sineo1 = kepler.sineo1;
  const double coseo1 = kepler.coseo1;

  // Short-period preliminaries.
  const double ecose = axnsl * coseo1 + aynsl * sineo1;
  const double esine = axnsl * sineo1 - aynsl * coseo1;
  const double el2 = axnsl * axnsl + aynsl * aynsl;
  const double pl = a * (1 - el2);
  const double pl2 = pl * pl;
  const double r = a * (1 - ecose);
  if (!(pl > 0) || !(r > 0)) {
    WriteDecayed(out);
    return mean;
  }
  const double rdot = xke * std::sqrt(a) / r * esine;
  const double rvdot = xke * std::sqrt(pl) / r;
  const double temp = esine / (1 + std::sqrt(1 - el2));
  const double sinu = a / r * (sineo1 - aynsl - axnsl * temp);
  const double cosu = a / r * (coseo1 - axnsl + aynsl * temp);

  // Short-period perturbations; they move the position only.
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1 - 2 * sinu * sinu;
  const double rk = r + ep.d1o / pl * cos2u;
  const double du = ep.d2o / pl2 * sin2u;
  const double xnodek = s.xnodes + ep.d3o * sin2u / pl2;
  const double dinc = ep.d4o / pl2 * cos2u;

  // uk = u - du and xinck = xincl + dinc turn known sines and cosines by
  // small angles, as SGP4 does.
  const SinCos uk = TurnedBack(sinu, cosu, du);
  const SinCos inck = std::fabs(dinc) <= kSmallAngle ? Turned({ep.sinio, ep.cosio}, dinc)
                                                     : SinCosOf(k.xincl + dinc);
  WriteOrientedState(rk, uk, SinCosOf(xnodek), inck, rdot, rvdot, out);
  return mean;
}

MeanOrbit SgpModel(ZvSatelliteData* SatStat) {
  SatStat->iflag = 1;
  const SgpPrepared prepared = PrepareSgp(*SatStat);
  SatStat->iflag = 0;
  return EvaluateSgp(*SatStat, prepared, SatStat->DeltaT, SatStat);
}

}  // namespace model

void sgp(ZvSatelliteData* SatStat) { model::TrackWithDecay(SatStat, model::SgpModel); }

}  // namespace tletrack
