#include "modes/follow_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "constants/model_constants.h"
#include "sky/station_look.h"

namespace tletrack::cli {

namespace {
using model::kDegree;
using model::kPi;
// Scan step along a pass above the horizon, looking for the lowest elevation.
constexpr double kScanStep = 5.0;
// Sweep samples: fine for the first two hours (any low orbit's pass), then
// coarse for objects that stay up.
constexpr double kSweepStep = 2.0;
constexpr double kLongSweepStep = 60.0;
constexpr double kLongSweepAfter = 7200.0;
constexpr double kSweepLimit = 86400.0;
constexpr int kMostHorizonPasses = 64;
constexpr double kRefined = 0.01;  // seconds
// The horizon search ends within seconds of the crossing; this bounds the
// walk to the exact second should it not.
constexpr int kLongestWalk = 3600;

double WrappedAngle(double angle) {
  while (angle > kPi) angle -= 2 * kPi;
  while (angle <= -kPi) angle += 2 * kPi;
  return angle;
}
}  // namespace

FollowView::FollowView(const ZvSatelliteData& stored, const Observer& observer)
    : orbit_(Orbit::OfRecord(stored)),
      observer_(observer),
      horizon_(orbit_, observer.station, observer.refraction) {}

namespace {
// Clock time runs in whole seconds: the record is evaluated at the second
// and the Earth turned on by the fraction.
void TurnOn(ZvSatelliteData* evaluated, double fraction) {
  const double turn = sky::kEarthSpin * fraction;
  evaluated->meridian += turn;
  evaluated->lon = WrappedAngle(evaluated->lon - turn);
}
}  // namespace

ZvSatelliteData FollowView::EvaluatedAt(double time) const {
  const double whole = std::floor(time);
  const double fraction = time - whole;
  const auto clock = static_cast<std::int64_t>(whole);
  if (fraction == 0) return orbit_.RecordAt(clock);
  // The model runs at the exact time.
  ZvSatelliteData copy =
      orbit_.record().sat_id >= 0
          ? orbit_.RecordAt(clock, orbit_.MinutesSinceEpoch(clock) + fraction / 60.0)
          : orbit_.RecordAt(clock);
  TurnOn(&copy, fraction);
  return copy;
}

ZvSatelliteData FollowView::EvaluatedAtMinutes(double minutes) const {
  // An epoch off the calendar has no clock time; the model says invalid anyway.
  double time = orbit_.Epoch() + minutes * 60.0;
  if (!std::isfinite(time) || std::fabs(time) > 1e15) time = 0;
  const double whole = std::floor(time);
  ZvSatelliteData copy = orbit_.RecordAt(static_cast<std::int64_t>(whole), minutes);
  TurnOn(&copy, time - whole);
  return copy;
}

FollowLook FollowView::LookAt(double time) const { return LookOf(EvaluatedAt(time)); }

FollowLook FollowView::LookOf(const ZvSatelliteData& evaluated) const {
  const Observation seen = ObserveFrom(observer_.station, evaluated);
  FollowLook look;
  look.azimuth = seen.azimuth / kDegree;
  if (look.azimuth < 0) look.azimuth += 360.0;
  const double elevation =
      observer_.refraction ? ApparentElevation(seen.elevation) : seen.elevation;
  look.elevation = elevation / kDegree;
  look.range = seen.range;
  look.range_rate = seen.range_rate;  // NaN for the Sun and the Moon
  look.status = StatusOf(evaluated);
  if (look.status == EvaluationStatus::ok &&
      !(std::isfinite(look.azimuth) && std::isfinite(look.elevation) &&
        std::isfinite(look.range))) {
    look.status = EvaluationStatus::invalid;
  }
  return look;
}

double FollowView::ElevationAt(double time) const {
  const FollowLook look = LookAt(time);
  // An object that cannot be evaluated is never up.
  return look.status == EvaluationStatus::ok ? look.elevation : -90.0;
}

std::optional<PlannedPass> FollowView::NextPass(double from, double window, double min_el) const {
  const double end = from + window;
  // The first moment in (low, high] at or above `limit`, where low is below it
  // and high is not.
  auto refine = [&](double low, double high, double limit) {
    while (high - low > kRefined) {
      const double middle = 0.5 * (low + high);
      (ElevationAt(middle) >= limit ? high : low) = middle;
    }
    return high;
  };
  double cursor = from;
  for (int n = 0; n < kMostHorizonPasses && cursor < end; ++n) {
    if (ElevationAt(cursor) >= 0) {
      // Above the horizon but not yet at min_el: along this pass first.
      double previous = cursor;
      for (double t = cursor;; t += kScanStep) {
        if (t >= end) return std::nullopt;
        const double elevation = ElevationAt(t);
        if (elevation >= min_el) return PassFrom(refine(previous, t, min_el), min_el);
        if (elevation < 0) {
          cursor = t;
          break;
        }
        previous = t;
      }
      continue;
    }
    const auto start = static_cast<std::int64_t>(std::ceil(cursor));
    const auto stop = static_cast<std::int64_t>(std::floor(end));
    if (start >= stop) return std::nullopt;
    std::int64_t rise = passes::NextCrossing(horizon_, start, stop, passes::Crossing::rise);
    if (rise == 0) return std::nullopt;
    // The search ends near the crossing, on either side: walk to the first
    // second at or above the horizon.
    if (ElevationAt(static_cast<double>(rise)) >= 0) {
      for (int k = 0; k<kLongestWalk&& static_cast<double>(rise - 1)> cursor &&
                      ElevationAt(static_cast<double>(rise - 1)) >= 0;
           ++k) {
        --rise;
      }
    } else {
      for (int k = 0; k < kLongestWalk && ElevationAt(static_cast<double>(rise)) < 0; ++k) ++rise;
      if (ElevationAt(static_cast<double>(rise)) < 0) return std::nullopt;
    }
    const double high = static_cast<double>(rise);
    cursor = refine(std::max(cursor, high - 1.0), high, 0.0);
    if (ElevationAt(cursor) < 0) cursor = high;
  }
  return std::nullopt;
}

PlannedPass FollowView::PassFrom(double start, double min_el) const {
  PlannedPass pass;
  pass.start = start;
  const double first = LookAt(start).azimuth;
  double previous = first, unwrapped = first;
  pass.sweep = {first, first, first};
  double t = start;
  while (t - start < kSweepLimit) {
    t += t - start < kLongSweepAfter ? kSweepStep : kLongSweepStep;
    const FollowLook look = LookAt(t);
    if (look.status != EvaluationStatus::ok || look.elevation < min_el) break;
    double change = look.azimuth - previous;
    change -= 360.0 * std::round(change / 360.0);
    unwrapped += change;
    previous = look.azimuth;
    pass.sweep.lowest = std::min(pass.sweep.lowest, unwrapped);
    pass.sweep.highest = std::max(pass.sweep.highest, unwrapped);
  }
  pass.end = t;
  return pass;
}

}  // namespace tletrack::cli
