#include "propagation/decay_search.h"

#include <cmath>
#include <limits>

#include "propagation/model_constants.h"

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
  return MeanPerigeeNearSurface(mean) || EpochPerigeeNearSurface(record);
}

namespace {
constexpr double kWatchRadius = 1 + kDecayWatchKm / xkmper;
}  // namespace

bool MeanPerigeeNearSurface(const MeanOrbit& mean) {
  const double at_time = mean.a * (1 - std::fabs(mean.e));
  return !(at_time >= kWatchRadius);
}

bool EpochPerigeeNearSurface(const ZvSatelliteData& record) {
  // The epoch's semi-major axis from the element set's mean motion, without
  // the J2 recovery (a part in a thousand, well inside the watch height).
  const double ratio = xke / record.xno;
  return !(std::cbrt(ratio * ratio) * (1 - record.eo) >= kWatchRadius);
}

namespace {

// Whether the object is down at tsince or comes down by the next perigee
// of its osculating orbit there (in the direction sign); with the probe at
// tsince for the caller.
struct Lookahead {
  bool down;
  Probe at;            // the probe at tsince
  double perigee;      // the next perigee's time (NaN when none)
  Probe at_perigee;
};
Lookahead DownByNextPerigee(const ZvSatelliteData& record, TrackerModel model, double tsince,
                            double sign) {
  Lookahead l{};
  l.at = ProbeAt(record, model, tsince);
  l.perigee = std::numeric_limits<double>::quiet_NaN();
  if (l.at.decayed) {
    l.down = true;
    return l;
  }
  if (!l.at.position) return l;
  const PerigeeStep step = NextPerigee(l.at, sign);
  if (!(step.to_perigee > 0) || !std::isfinite(step.to_perigee)) return l;
  l.perigee = tsince + sign * step.to_perigee;
  l.at_perigee = ProbeAt(record, model, l.perigee);
  l.down = l.at_perigee.decayed;
  return l;
}

}  // namespace

double FirstDecayedMinuteOf(const ZvSatelliteData& record, TrackerModel model, double limit) {
  const double sign = limit < 0 ? -1.0 : 1.0;
  const double none = sign * std::numeric_limits<double>::infinity();
  if (model == nullptr || std::isnan(limit)) return none;
  const Probe epoch = ProbeAt(record, model, 0.0);
  if (epoch.decayed) return 0.0;
  if (!epoch.position) return none;

  // Coming down is taken as lasting: once the object is down by the next
  // perigee it stays so. Doubling steps from the epoch bracket the first
  // such time, bisection narrows it to a fraction of a revolution. The
  // moments visited do not depend on the limit, so every limit that the
  // first decayed moment lies within finds the same moment.
  double ok = 0;
  Lookahead hi = DownByNextPerigee(record, model, 0.0, sign);
  double high = 0;
  if (!hi.down) {
    for (double span = 1;; span *= 2) {
      if (std::fabs(ok) >= std::fabs(limit) || span > 2 * kLongestTsinceMinutes) return none;
      high = sign * span;
      hi = DownByNextPerigee(record, model, high, sign);
      if (hi.down) break;
      if (!hi.at.position) return none;
      ok = high;
    }
    // Narrow to an eighth of the revolution at the last time known clear.
    Lookahead low = DownByNextPerigee(record, model, ok, sign);
    for (int i = 0; i < 64; ++i) {
      const PerigeeStep step = NextPerigee(low.at, sign);
      if (!(std::fabs(high - ok) > step.period / 8)) break;
      const double middle = 0.5 * (ok + high);
      const Lookahead mid = DownByNextPerigee(record, model, middle, sign);
      if (mid.down) {
        high = middle;
        hi = mid;
      } else {
        if (!mid.at.position) return none;
        ok = middle;
        low = mid;
      }
    }
    // The last perigee seen clear before the down one is clear too.
    if (std::isfinite(low.perigee) && std::fabs(low.perigee) < std::fabs(high) &&
        low.at_perigee.position) {
      ok = low.perigee;
    }
  }
  const double down = hi.at.decayed ? high : hi.perigee;
  if (std::fabs(ok) > std::fabs(down)) ok = 0;
  return Bisect(record, model, ok, down);
}

bool DecayedBy(double forward, double backward, double tsince) {
  return tsince > 0 ? forward <= tsince : tsince < 0 && backward >= tsince;
}

bool DownARevolutionAgo(const ZvSatelliteData& record, TrackerModel model, double tsince,
                        const ZvSatelliteData& evaluated) {
  const double sign = tsince < 0 ? -1.0 : 1.0;
  const Probe now{false, true, evaluated.x, evaluated.y, evaluated.z,
                  evaluated.xdot, evaluated.ydot, evaluated.zdot};
  const double period = NextPerigee(now, sign).period;
  const double earlier = tsince - sign * period;
  if (!(earlier * sign > 0)) return false;
  const Lookahead l = DownByNextPerigee(record, model, earlier, sign);
  return l.down && (l.at.decayed || std::fabs(l.perigee) <= std::fabs(tsince));
}


void TrackWithDecay(ZvSatelliteData* SatStat, TrackerModel model) {
  const double tsince = SatStat->DeltaT;
  const MeanOrbit mean = model(SatStat);
  // The models change only the results: the record still holds its elements
  // and its DeltaT, and every probe of the search works on a copy.
  const ZvSatelliteData& record = *SatStat;
  ApplyDecayRule(record, model, tsince, mean, SatStat, [&](bool search, DecayMoments* moments) {
    if (!search) return false;
    const double first = FirstDecayedMinuteOf(record, model, tsince);
    *moments = {first, first};
    return true;
  });
}

}  // namespace model

double FirstDecayedMinute(const ZvSatelliteData& record, double limit) {
  return model::FirstDecayedMinuteOf(record, model::ModelOf(record.tracker), limit);
}

}  // namespace tletrack
