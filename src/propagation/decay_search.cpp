#include "propagation/decay_search.h"

#include <cmath>
#include <limits>

#include "constants/model_constants.h"
#include "propagation/state_status.h"
#include "propagation/trackers.h"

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
  MeanOrbit mean;
};

Probe ProbeAt(const ZvSatelliteData& record, TrackerModel model, double tsince) {
  ZvSatelliteData copy = record;
  copy.DeltaT = tsince;
  copy.iflag = 1;
  const MeanOrbit mean = model(&copy);
  bool position = HasPosition(copy);
  bool decayed = !position && copy.x == 0 && copy.y == 0 && copy.z == 0;
  // Down as the status sees it: a position at or under the ellipsoid too.
  if (position && StatusOfState(copy.x, copy.y, copy.z, copy.xdot, copy.ydot, copy.zdot) ==
                      EvaluationStatus::decayed) {
    position = false;
    decayed = true;
  }
  return {decayed, position, copy.x, copy.y, copy.z, copy.xdot, copy.ydot, copy.zdot, mean};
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
  return OutputsFinite(s) &&
         !(s.x == 0 && s.y == 0 && s.z == 0 && s.xdot == 0 && s.ydot == 0 && s.zdot == 0);
}

namespace {
// Where the models stop being a perturbed ellipse: from here on their terms
// in 1 / (1 - e^2) move the position by more than the orbit's own scale.
constexpr double kNearParabola = 0.9;
}  // namespace

bool NearSurfaceInSpan(const ZvSatelliteData& record, const MeanOrbit& mean) {
  return MeanPerigeeNearSurface(mean) || EpochPerigeeNearSurface(record);
}

namespace {
// The watch radius for eccentricity e: the periodic terms that move the
// perigee grow as the orbit nears a parabola, and the watch with them.
// An orbit with |e| of 1 or more has no perigee to clear: infinitely far.
double WatchRadius(double e) {
  if (!(std::fabs(e) < 1)) return std::numeric_limits<double>::infinity();
  return 1 + kDecayWatchKm / xkmper / (1 - std::fabs(e));
}
}  // namespace

bool MeanPerigeeNearSurface(const MeanOrbit& mean) {
  const double at_time = mean.a * (1 - std::fabs(mean.e));
  // The eccentricity's run-out bound lies within reach too where e swings
  // below zero in the revolution.
  const double least_e = std::isnan(mean.least_e) ? mean.e : mean.least_e;
  return !(at_time >= WatchRadius(mean.e)) || !(least_e >= 0);
}

bool EpochPerigeeNearSurface(const ZvSatelliteData& record) {
  // Near a parabola the models' periodic terms outgrow any watch: their
  // positions may dip under the surface from a perigee thousands of km up.
  if (record.eo >= kNearParabola) return true;
  // The epoch's semi-major axis from the element set's mean motion, without
  // the J2 recovery (a part in a thousand, well inside the watch height).
  const double ratio = xke / record.xno;
  return !(std::cbrt(ratio * ratio) * (1 - record.eo) >= WatchRadius(record.eo));
}

namespace {

// Whether the object is down at tsince or comes down by the next perigee
// of its osculating orbit there (in the direction sign); with the probe at
// tsince for the caller.
struct Lookahead {
  bool down;
  Probe at;        // the probe at tsince
  double perigee;  // the next perigee's time (NaN when none)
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

namespace {

// The descent that lasts: the first moment from which the object is down by
// the next perigee, as doubling steps and bisection find it; `none` if
// there is none within the limit.
double LastingDescent(const ZvSatelliteData& record, TrackerModel model, double limit, double sign,
                      double none) {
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

// Height (km) by which the mean orbit at a probe clears the reach of the
// conditions the models test: the mean perigee over kReachKm (the periodic
// terms' reach, widened as for the watch), the semi-major axis over 0.95
// earth radii, and where e swings, its least value over -0.001 (as a
// perigee height, a e); negative inside.
constexpr double kReachKm = 30.0;
double ReachMargin(const MeanOrbit& mean) {
  if (!(std::fabs(mean.e) < 1)) return -1.0;  // no perigee to clear
  const double reach = 1 + kReachKm / xkmper / (1 - std::fabs(mean.e));
  double margin = (mean.a * (1 - std::fabs(mean.e)) - reach) * xkmper;
  margin = std::fmin(margin, (mean.a - 0.95) * xkmper);
  if (!std::isnan(mean.least_e))
    margin = std::fmin(margin, (mean.least_e + 0.001) * mean.a * xkmper);
  return std::isnan(margin) ? -1.0 : margin;
}

// Whether the mean orbit itself is clear of the surface and of its run-out
// bounds, so that only a perigee pass can take the object down.
bool MeanOrbitClear(const MeanOrbit& mean) {
  const double least_e = std::isnan(mean.least_e) ? mean.e : mean.least_e;
  return mean.a * (1 - std::fabs(mean.e)) >= 1 && !MeanOrbitRunOut(mean.a, least_e);
}

// Minutes per revolution of the mean orbit (NaN without one).
double MeanPeriod(const MeanOrbit& mean) { return kTwoPi / (xke / std::pow(mean.a, 1.5)); }

// The least radius (earth radii) of the revolution's perigee pass centred
// near `perigee`, by golden section over a quarter revolution; the moment
// found in *at, and whether the model is down there.
bool DownAtPassMinimum(const ZvSatelliteData& record, TrackerModel model, double perigee,
                       double period, double* at, int* probes) {
  constexpr double kGolden = 0.6180339887498949;
  double lo = perigee - period / 8, hi = perigee + period / 8;
  auto radius = [&](double t, bool* down) {
    ++*probes;
    const Probe p = ProbeAt(record, model, t);
    *down = p.decayed;
    return p.position ? std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) : 0.0;
  };
  bool down = false;
  double m1 = hi - kGolden * (hi - lo), m2 = lo + kGolden * (hi - lo);
  double r1 = radius(m1, &down);
  if (down) return *at = m1, true;
  double r2 = radius(m2, &down);
  if (down) return *at = m2, true;
  for (int i = 0; i < 40 && hi - lo > kMomentPrecisionMinutes; ++i) {
    if (r1 < r2) {
      hi = m2, m2 = m1, r2 = r1;
      m1 = hi - kGolden * (hi - lo);
      r1 = radius(m1, &down);
      if (down) return *at = m1, true;
    } else {
      lo = m1, m1 = m2, r1 = r2;
      m2 = lo + kGolden * (hi - lo);
      r2 = radius(m2, &down);
      if (down) return *at = m2, true;
    }
  }
  return false;
}

// The first down moment from the epoch to `end` minutes (|end|), visiting
// every stretch where the mean orbit lies inside the watch closely: steps
// of at most kBandStepMinutes and an eighth of a revolution, each perigee
// pass probed and, when it comes within kRefineKm of the surface, its
// least radius found. Outside the watch the steps grow with the margin
// over its rate of fall (an eighth of a revolution at least, doubling at
// most), so that a mean orbit that keeps its trend cannot cross into the
// watch unseen. `none` when no moment is down. A sweep that spends
// kSweepProbes inside the reach ends there and gives that moment: a mean
// orbit that lingers within the periodic terms' reach of the surface for
// that many probes has come down in all but the model's bookkeeping, and
// a later dip could not be ruled out without probing on.
constexpr double kBandStepMinutes = 10.0;
constexpr double kDeepSpacePeriodMinutes = 225.0;
constexpr double kRefineKm = 10.0;
constexpr int kSweepProbes = 1 << 11;

double Sweep(const ZvSatelliteData& record, TrackerModel model, double end, double sign,
             double none) {
  double t = 0;
  Probe p = ProbeAt(record, model, 0.0);
  double last_margin = std::numeric_limits<double>::quiet_NaN(), last_t = 0;
  // Until a position gives the mean orbit's, the element set's own period
  // paces the steps over moments without a result.
  double period = kTwoPi / record.xno;
  bool inside = false;  // the mean orbit within the reach at t
  // A stride that lands inside the reach (or down) may have passed over the
  // stretch where the mean orbit entered it: it is taken back and retried a
  // quarter as long, down to a revolution.
  double cap = std::numeric_limits<double>::infinity();
  int probes = 0;
  while (probes < kSweepProbes && std::fabs(t) < end) {
    double step;
    bool stride = false;
    if (!p.position) {
      // No result here (the model's own invalid mark): on in short steps,
      // since a later moment may still be down.
      if (!(period > 0)) return none;
      step = std::fmin(kBandStepMinutes, period / 8);
      last_margin = std::numeric_limits<double>::quiet_NaN();
    } else {
      const double margin = ReachMargin(p.mean);
      inside = margin < 0;
      const PerigeeStep osculating = NextPerigee(p, sign);
      period = MeanPeriod(p.mean);
      if (!(period > 0) || !std::isfinite(period)) period = osculating.period;
      if (!(period > 0) || !std::isfinite(period)) return none;
      if (margin < 0) {
        // A mean orbit clear of every bound can come down only at a
        // perigee: a revolution at a time, each pass probed. Otherwise any
        // moment may.
        step = MeanOrbitClear(p.mean) ? period : std::fmin(kBandStepMinutes, period / 8);
        const double perigee = t + sign * osculating.to_perigee;
        if (std::fabs(perigee - t) <= step) {
          const Probe q = ProbeAt(record, model, perigee);
          ++probes;
          double down_at = perigee;
          // km, as the model writes it. A deep-space orbit's perigee moves
          // with the Sun and the Moon over the revolution since the
          // estimate: each of its passes is searched.
          const double rq = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
          const bool deep = period >= kDeepSpacePeriodMinutes;
          const bool down = q.decayed || (q.position && (deep || rq < xkmper + kRefineKm) &&
                                          DownAtPassMinimum(record, model, perigee,
                                                            osculating.period, &down_at, &probes));
          if (down) return Bisect(record, model, t, down_at);
        }
      } else {
        const double rate = std::fabs(t - last_t) > 0 && std::isfinite(last_margin)
                                ? (last_margin - margin) / std::fabs(t - last_t)
                                : 0.0;
        step = std::fmax(std::fabs(t), period);
        if (rate > 0) step = std::fmin(step, 0.5 * margin / rate);
        step = std::fmax(std::fmin(step, cap), period / 8);
        stride = step > period;
      }
      last_margin = margin;
    }
    last_t = t;
    const double next = t + sign * step;
    const Probe n = ProbeAt(record, model, next);
    ++probes;
    if (stride && (n.decayed || !n.position || ReachMargin(n.mean) < 0)) {
      cap = step / 4;
      continue;
    }
    if (n.decayed) return Bisect(record, model, t, next);
    t = next;
    p = n;
  }
  if (probes >= kSweepProbes && std::fabs(t) < end && inside) return t;
  return none;
}

}  // namespace

namespace {
// The element set's own two-body orbit: its semi-major axis (earth radii).
double MeanSemiMajorAxis(const ZvSatelliteData& record) {
  const double ratio = xke / record.xno;
  return std::cbrt(ratio * ratio);
}

// Whether the element set's own two-body orbit puts the object under the
// surface at the epoch: where the model gives no result there, that is all
// that is known, and it is down.
bool EpochMeanPositionUnderSurface(const ZvSatelliteData& record) {
  const double e = record.eo;
  if (!(e >= 0 && e < 1) || !(record.xno > 0)) return false;
  // Kepler's equation by bisection: slow, but sure at any eccentricity.
  const double m = std::remainder(record.xmo, kTwoPi);  // [-pi, pi]
  double lo = -kPi - 1, hi = kPi + 1;
  for (int i = 0; i < 200 && hi - lo > 1e-12; ++i) {
    const double mid = 0.5 * (lo + hi);
    (mid - e * std::sin(mid) < m ? lo : hi) = mid;
  }
  return MeanSemiMajorAxis(record) * (1 - e * std::cos(0.5 * (lo + hi))) < 1;
}

// Near a parabola the models' terms in 1 / (1 - e^2) swing their results in
// and out of the Earth from one minute to the next, so no search of them can
// find the first moment down. With the perigee under the surface the object
// meets the Earth within its revolution either way from the epoch: such a set
// describes no flight, and is down throughout.
bool NearParabolaThroughTheEarth(const ZvSatelliteData& record) {
  const double e = record.eo;
  if (!(e >= kNearParabola && e < 1) || !(record.xno > 0)) return false;
  return MeanSemiMajorAxis(record) * (1 - e) < 1;
}
}  // namespace

double FirstDecayedMinuteOf(const ZvSatelliteData& record, TrackerModel model, double limit) {
  const double sign = limit < 0 ? -1.0 : 1.0;
  const double none = sign * std::numeric_limits<double>::infinity();
  if (model == nullptr || std::isnan(limit)) return none;
  if (NearParabolaThroughTheEarth(record)) return 0.0;
  const Probe epoch = ProbeAt(record, model, 0.0);
  if (epoch.decayed) return 0.0;
  // A model with no result at the epoch (Kepler's equation unsolved near a
  // parabola, say) may still put the object down moments later: sweep.
  if (!epoch.position) {
    if (EpochMeanPositionUnderSurface(record)) return 0.0;
    const double first =
        Sweep(record, model, std::fmin(std::fabs(limit), kLongestTsinceMinutes), sign, none);
    return std::fabs(first) <= std::fabs(limit) ? first : none;
  }
  // A lasting descent first, then every stretch before it (or before the
  // limit) swept for an earlier moment down: the first of the two.
  const double lasting = LastingDescent(record, model, limit, sign, none);
  const double end = std::fmin(std::fabs(limit), std::fabs(lasting));
  const double earlier = Sweep(record, model, std::fmin(end, kLongestTsinceMinutes), sign, none);
  const double first = std::fabs(earlier) < std::fabs(lasting) ? earlier : lasting;
  // A moment past the limit was not swept for earlier ones: it is no answer.
  return std::fabs(first) <= std::fabs(limit) ? first : none;
}

bool DecayedBy(double forward, double backward, double tsince) {
  return tsince > 0 ? forward <= tsince : tsince < 0 && backward >= tsince;
}

bool DownARevolutionAgo(const ZvSatelliteData& record, TrackerModel model, double tsince,
                        const ZvSatelliteData& evaluated) {
  const double sign = tsince < 0 ? -1.0 : 1.0;
  const Probe now{false,          true,           evaluated.x,    evaluated.y,  evaluated.z,
                  evaluated.xdot, evaluated.ydot, evaluated.zdot, NoMeanOrbit()};
  const double period = NextPerigee(now, sign).period;
  const double earlier = tsince - sign * period;
  if (!(earlier * sign > 0)) return false;
  const Lookahead l = DownByNextPerigee(record, model, earlier, sign);
  return l.down && (l.at.decayed || std::fabs(l.perigee) <= std::fabs(tsince));
}

void TrackWithDecay(ZvSatelliteData* SatStat, TrackerModel model, DecaySearchOf own_search) {
  const double tsince = SatStat->DeltaT;
  const MeanOrbit mean = model(SatStat);
  // The models change only the results: the record still holds its elements
  // and its DeltaT, and every probe of the search works on a copy.
  const ZvSatelliteData& record = *SatStat;
  ApplyDecayRule(record, model, tsince, mean, SatStat, [&](bool search, DecayMoments* moments) {
    if (!search) return false;
    const double first = own_search != nullptr ? own_search(record, tsince)
                                               : FirstDecayedMinuteOf(record, model, tsince);
    *moments = {first, first};
    return true;
  });
}

}  // namespace model

double FirstDecayedMinute(const ZvSatelliteData& record, double limit) {
  if (record.tracker == kTrackerSdp4) return model::Sdp4FirstDecayedMinute(record, limit);
  if (record.tracker == kTrackerSdp8) return model::Sdp8FirstDecayedMinute(record, limit);
  return model::FirstDecayedMinuteOf(record, model::ModelOf(record.tracker), limit);
}

}  // namespace tletrack
