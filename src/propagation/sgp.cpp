#include <cmath>

#include "propagation/model_constants.h"
#include "propagation/tracker_output.h"
#include "tletrack.h"

namespace tletrack {

namespace {
constexpr double c1 = 0.0008119620000000001;  // 1.5 * ck2
constexpr double c2 = 0.000135327;            // ck2/4
constexpr double c3 = 0.000270654;            // ck2/2
constexpr double c4 = -0.001172534860005764;  // xj3/(4 ck2)
// The least eccentricity, and the convergence bound of Kepler's equation.
constexpr double kTolerance = 1.0e-12;
}  // namespace

void sgp(ZvSatelliteData* SatStat) {
  using model::kKeplerPasses;
  using model::kOneThird;
  using model::kTwoThirds;
  using model::k134Over81;
  using model::rem;
  using model::xke;
  SatStat->iflag = 1;
  const double tsince = SatStat->DeltaT;
  const ZvSatelliteData& k = *SatStat;
  if (!model::OrbitInDomain(k) || !std::isfinite(k.xndt2o) || !std::isfinite(k.xndd6o)) {
    SatStat->iflag = 0;
    model::WriteInvalid(SatStat);
    return;
  }
  const double eo = k.eo;
  const double xno = k.xno;

  const double cosio = std::cos(k.xincl);
  const double sinio = std::sin(k.xincl);
  const double a1 = std::pow(xke / xno, kTwoThirds);
  const double d1 = c1 / a1 / a1 * (3 * cosio * cosio - 1) / std::pow(1 - eo * eo, 1.5);
  const double ao = a1 * (1 - d1 * kOneThird - d1 * d1 - k134Over81 * d1 * d1 * d1);
  const double po = ao * (1 - eo * eo);
  const double qo = ao * (1 - eo);
  const double xlo = k.xmo + k.omegao + k.xnodeo;
  const double d1o = c3 * sinio * sinio;
  const double d2o = c2 * (7 * cosio * cosio - 1);
  const double d3o = c1 * cosio;
  const double d4o = d3o * sinio;
  const double po2no = xno / (po * po);
  const double omgdt = c1 * po2no * (5 * cosio * cosio - 1);
  const double xnodot = -2 * d3o * po2no;
  const double c5 = 0.5 * c4 * sinio * (3 + 5 * cosio) / (1 + cosio);
  const double c6 = c4 * sinio;
  SatStat->iflag = 0;
  if (!(ao > 0) || !std::isfinite(ao) || !std::isfinite(po2no) || !std::isfinite(c5)) {
    model::WriteInvalid(SatStat);
    return;
  }

  // Secular update; the drag acts through the mean motion's derivatives.
  double a = xno + (2 * k.xndt2o + 3 * k.xndd6o * tsince) * tsince;
  if (!(a > 0)) {
    // The mean-motion polynomial has run out of an orbit.
    model::WriteDecayed(SatStat);
    return;
  }
  a = ao * std::pow(xno / a, kTwoThirds);
  double e = kTolerance;
  if (a > qo) e = 1 - qo / a;
  const double p = a * (1 - e * e);
  const double xnodes = k.xnodeo + xnodot * tsince;
  const double omgas = k.omegao + omgdt * tsince;
  const double xls = rem(xlo + (xno + omgdt + xnodot + (k.xndt2o + k.xndd6o * tsince) * tsince) * tsince);

  // Long-period periodics.
  const double axnsl = e * std::cos(omgas);
  const double aynsl = e * std::sin(omgas) - c6 / p;
  const double xl = rem(xls - c5 / p * axnsl);

  // Kepler's equation; corrections over one radian are cut to one.
  const double u = rem(xl - xnodes);
  double eo1 = u;
  double tem5 = 1;
  double sineo1 = 0, coseo1 = 0;
  for (int count = 0;; ++count) {
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    if (std::fabs(tem5) < kTolerance) break;
    if (count >= kKeplerPasses) break;
    tem5 = (u - aynsl * coseo1 + axnsl * sineo1 - eo1) / (1 - coseo1 * axnsl - sineo1 * aynsl);
    const double tem2 = std::fabs(tem5);
    if (tem2 > 1) tem5 = tem2 / tem5;
    eo1 = eo1 + tem5;
  }

  // Short-period preliminaries.
  const double ecose = axnsl * coseo1 + aynsl * sineo1;
  const double esine = axnsl * sineo1 - aynsl * coseo1;
  const double el2 = axnsl * axnsl + aynsl * aynsl;
  const double pl = a * (1 - el2);
  const double pl2 = pl * pl;
  const double r = a * (1 - ecose);
  if (!(pl > 0) || !(r > 0)) {
    model::WriteDecayed(SatStat);
    return;
  }
  const double rdot = xke * std::sqrt(a) / r * esine;
  const double rvdot = xke * std::sqrt(pl) / r;
  const double temp = esine / (1 + std::sqrt(1 - el2));
  const double sinu = a / r * (sineo1 - aynsl - axnsl * temp);
  const double cosu = a / r * (coseo1 - axnsl + aynsl * temp);
  const double su = std::atan2(sinu, cosu);

  // Short-period perturbations; they move the position only.
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1 - 2 * sinu * sinu;
  const double rk = r + d1o / pl * cos2u;
  const double uk = su - d2o / pl2 * sin2u;
  const double xnodek = xnodes + d3o * sin2u / pl2;
  const double xinck = k.xincl + d4o / pl2 * cos2u;

  model::WriteOrientedState(rk, uk, xnodek, xinck, rdot, rvdot, SatStat);
}

}  // namespace tletrack
