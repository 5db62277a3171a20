#include "propagation/tracker_output.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "constants/model_constants.h"
#include "time/time_scales.h"

namespace tletrack::model {

bool OrbitInDomain(const ZvSatelliteData& elements) {
  return TsinceInDomain(elements.DeltaT) && OrbitElementsInDomain(elements);
}

bool TsinceInDomain(double tsince) {
  return std::isfinite(tsince) && std::fabs(tsince) <= kLongestTsinceMinutes;
}

bool OrbitElementsInDomain(const ZvSatelliteData& elements) {
  const ZvSatelliteData& k = elements;
  for (const double v : {k.xincl, k.xnodeo, k.eo, k.omegao, k.xmo, k.xno}) {
    if (!std::isfinite(v)) return false;
  }
  return k.eo >= 0 && k.eo < 1 && k.xno >= kSlowestMeanMotion && EpochOnCalendar(k.year, k.KepDay);
}

bool OutputsFinite(const ZvSatelliteData& SatStat) {
  const ZvSatelliteData& s = SatStat;
  for (const double v : {s.x, s.y, s.z, s.xdot, s.ydot, s.zdot}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

void WriteOrientedState(double rk, double uk, double xnodek, double xinck, double rdotk,
                        double rfdotk, ZvSatelliteData* SatStat) {
  WriteOrientedState(rk, {std::sin(uk), std::cos(uk)}, {std::sin(xnodek), std::cos(xnodek)},
                     {std::sin(xinck), std::cos(xinck)}, rdotk, rfdotk, SatStat);
}

void WriteOrientedState(double rk, SinCos uk, SinCos xnodek, SinCos xinck, double rdotk,
                        double rfdotk, ZvSatelliteData* SatStat) {
  const double sinuk = uk.sin;
  const double cosuk = uk.cos;
  const double sinik = xinck.sin;
  const double cosik = xinck.cos;
  const double sinnok = xnodek.sin;
  const double cosnok = xnodek.cos;
  const double xmx = -sinnok * cosik;
  const double xmy = cosnok * cosik;
  const double ux = xmx * sinuk + cosnok * cosuk;
  const double uy = xmy * sinuk + sinnok * cosuk;
  const double uz = sinik * sinuk;
  const double vx = xmx * cosuk - cosnok * sinuk;
  const double vy = xmy * cosuk - sinnok * sinuk;
  const double vz = sinik * cosuk;

  WriteScaledState(rk, rdotk, rfdotk, {ux, uy, uz}, {vx, vy, vz}, SatStat);
}

void WriteScaledState(double r, double rdot, double rvdot, const UnitVector& u, const UnitVector& v,
                      ZvSatelliteData* SatStat) {
  // An osculating radius inside the model's Earth means the orbit has come
  // down, even where the flattened surface would still lie a little lower:
  // otherwise a re-entering object flickers between decayed and ok.
  if (!(r * xkmper <= kFarthestStateKm)) {
    WriteInvalid(SatStat);
    return;
  }
  if (r < 1.0) {
    WriteDecayed(SatStat);
    return;
  }
  SatStat->x = r * u.x;
  SatStat->y = r * u.y;
  SatStat->z = r * u.z;
  SatStat->xdot = rdot * u.x + rvdot * v.x;
  SatStat->ydot = rdot * u.y + rvdot * v.y;
  SatStat->zdot = rdot * u.z + rvdot * v.z;

  SatStat->x *= xkmper;
  SatStat->y *= xkmper;
  SatStat->z *= xkmper;
  SatStat->xdot *= kVelocityFactor;
  SatStat->ydot *= kVelocityFactor;
  SatStat->zdot *= kVelocityFactor;
  if (!OutputsFinite(*SatStat)) WriteInvalid(SatStat);
}

bool MeanOrbitRunOut(double a, double e) {
  constexpr double kLeastSemiMajorAxis = 0.95;  // earth radii
  constexpr double kLeastEccentricity = -0.001;
  return !(a >= kLeastSemiMajorAxis) || !(e >= kLeastEccentricity);
}

MeanOrbit NoMeanOrbit() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {nan, nan};
}

void WriteInvalid(ZvSatelliteData* SatStat) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SatStat->x = SatStat->y = SatStat->z = nan;
  SatStat->xdot = SatStat->ydot = SatStat->zdot = nan;
}

void WriteDecayed(ZvSatelliteData* SatStat) {
  SatStat->x = SatStat->y = SatStat->z = 0.0;
  SatStat->xdot = SatStat->ydot = SatStat->zdot = 0.0;
}

}  // namespace tletrack::model
