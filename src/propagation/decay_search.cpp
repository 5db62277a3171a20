#include "propagation/decay_search.h"

#include <cmath>
#include <limits>

#include "propagation/model_constants.h"
#include "propagation/sgp4_terms.h"

namespace tletrack {

namespace model {

MeanOrbit SgpModel(ZvSatelliteData* SatStat);
MeanOrbit Sgp4Model(ZvSatelliteData* SatStat);
MeanOrbit Sdp4Model(ZvSatelliteData* SatStat);
MeanOrbit Sgp8Model(ZvSatelliteData* SatStat);
MeanOrbit Sdp8Model(ZvSatelliteData* SatStat);

namespace {

// GM in km^3/s^2 as the models' xke and earth radius give it.
const double kGm = [] {
  const double root = xke * std::pow(xkmper, 1.5) / 60.0;
  return root * root;
}();

// Bisection ends when the decayed moment is known to this many minutes.
constexpr double kMomentPrecisionMinutes = 1.0e-4;

struct Probe {
  bool decayed;
  bool position;
  double x, y, z, xdot, ydot, zdot;
};

Probe ProbeAt(const ZvSatelliteData& record, TrackerModel model, double tsince) {
  ZvSatelliteData copy = record;
  copy.DeltaT = tsince;
  copy.iflag = 1;
  model(&copy);
  const bool position = HasPosition(copy);
  const bool decayed = !position && copy.x == 0 && copy.y == 0 && copy.z == 0;
  return {decayed, position, copy.x, copy.y, copy.z, copy.xdot, copy.ydot, copy.zdot};
}

// Minutes from the probe's moment to the next perigee of its osculating
// orbit in the direction `sign`, and the orbit's period; NaN when the
// osculating orbit is no ellipse.
struct PerigeeStep {
  double to_perigee, period;
};
PerigeeStep NextPerigee(const Probe& p, double sign) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  const double v2 = p.xdot * p.xdot + p.ydot * p.ydot + p.zdot * p.zdot;
  const double rv = p.x * p.xdot + p.y * p.ydot + p.z * p.zdot;
  const double inverse_a = 2 / r - v2 / kGm;
  if (!(inverse_a > 0)) return {nan, nan};
  const double a = 1 / inverse_a;
  const double n = std::sqrt(kGm / (a * a * a));  // rad/s
  const double ecose = 1 - r / a;
  const double esine = rv / std::sqrt(kGm * a);
  const double ecc_anomaly = std::atan2(esine, ecose);
  const double mean_anomaly = ecc_anomaly - esine;  // (-pi - 1, pi + 1), 0 at perigee
  double turn = sign > 0 ? (mean_anomaly > 0 ? kTwoPi - mean_anomaly : -mean_anomaly)
                         : (mean_anomaly > 0 ? mean_anomaly : kTwoPi + mean_anomaly);
  // Standing at a perigee already: go on to the next one.
  if (turn < 1.0e-3) turn += kTwoPi;
  return {turn / n / 60.0, kTwoPi / n / 60.0};
}

double Bisect(const ZvSatelliteData& record, TrackerModel model, double ok, double decayed) {
  for (int i = 0; i < 60 && std::fabs(decayed - ok) > kMomentPrecisionMinutes; ++i) {
    const double middle = 0.5 * (ok + decayed);
    if (ProbeAt(record, model, middle).decayed) {
      decayed = middle;
    } else {
      ok = middle;
    }
  }
  return decayed;
}

}  // namespace

TrackerModel ModelOf(int tracker) {
  switch (tracker) {
    case kTrackerSgp: return SgpModel;
    case kTrackerSgp4: return Sgp4Model;
    case kTrackerSdp4: return Sdp4Model;
    case kTrackerSgp8: return Sgp8Model;
    case kTrackerSdp8: return Sdp8Model;
    default: return nullptr;
  }
}

bool HasPosition(const ZvSatelliteData& evaluated) {
  const ZvSatelliteData& s = evaluated;
  return OutputsFinite(s) && !(s.x == 0 && s.y == 0 && s.z == 0 && s.xdot == 0 && s.ydot == 0 &&
                               s.zdot == 0);
}

bool NearSurfaceInSpan(const ZvSatelliteData& record, const MeanOrbit& mean) {
  constexpr double kWatchRadius = 1 + kDecayWatchKm / xkmper;
  const double at_time = mean.a * (1 - std::fabs(mean.e));
  if (!(at_time >= kWatchRadius)) return true;
  const MeanMotionRecovery m = RecoverMeanMotion(record.xincl, record.eo, record.xno);
  return !(m.aodp * (1 - record.eo) >= kWatchRadius);
}

double FirstDecayedMinuteOf(const ZvSatelliteData& record, TrackerModel model, double limit) {
  const double sign = limit < 0 ? -1.0 : 1.0;
  const double none = sign * std::numeric_limits<double>::infinity();
  if (model == nullptr || std::isnan(limit)) return none;
  Probe at = ProbeAt(record, model, 0.0);
  if (at.decayed) return 0.0;
  if (!at.position) return none;
  double t = 0;
  // Perigee, then half a turn on to apogee, once per revolution: the radius
  // first dips under the surface on the way down to a perigee, and a model
  // that runs out stays run out, so the step that ends decayed holds the
  // first decayed moment.
  for (int step = 0; step < 2 * kDecaySearchRevolutions && std::fabs(t) < std::fabs(limit); ++step) {
    const PerigeeStep next = NextPerigee(at, sign);
    const double dt = step % 2 == 0 ? next.to_perigee : 0.5 * next.period;
    if (!(dt > 0) || !std::isfinite(dt)) return none;
    const double t_next = t + sign * dt;
    const Probe probe = ProbeAt(record, model, t_next);
    if (probe.decayed) return Bisect(record, model, t, t_next);
    if (!probe.position) return none;
    t = t_next;
    at = probe;
  }
  return none;
}

bool DecayedBy(double forward, double backward, double tsince) {
  return tsince > 0 ? forward <= tsince : tsince < 0 && backward >= tsince;
}

void TrackWithDecay(ZvSatelliteData* SatStat, TrackerModel model) {
  const ZvSatelliteData record = *SatStat;
  const MeanOrbit mean = model(SatStat);
  const double tsince = record.DeltaT;
  if (tsince == 0 || !HasPosition(*SatStat) || !NearSurfaceInSpan(record, mean)) return;
  const double first = FirstDecayedMinuteOf(record, model, tsince);
  if (DecayedBy(first, first, tsince)) WriteDecayed(SatStat);
}

}  // namespace model

double FirstDecayedMinute(const ZvSatelliteData& record, double limit) {
  return model::FirstDecayedMinuteOf(record, model::ModelOf(record.tracker), limit);
}

}  // namespace tletrack
