#include "modes/follow_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tletrack::cli {

namespace {
// Sweep samples: fine for the first two hours (any low orbit's pass), then
// coarse for objects that stay up.
constexpr double kSweepStep = 2.0;
constexpr double kLongSweepStep = 60.0;
constexpr double kLongSweepAfter = 7200.0;
constexpr double kSweepLimit = 86400.0;
constexpr double kSecondsPerDay = 86400.0;
}  // namespace

FollowView::FollowView(const ZvSatelliteData& stored, const Observer& observer)
    : orbit_(Orbit::OfRecord(stored)), observer_(observer) {}

ZvSatelliteData FollowView::EvaluatedAt(double time) const {
  return orbit_.RecordAt(Time::FromSeconds(time));
}

ZvSatelliteData FollowView::EvaluatedAtMinutes(double minutes) const {
  return orbit_.RecordAtMinutes(minutes);
}

Look FollowView::LookAt(double time) const { return LookOf(EvaluatedAt(time)); }

Look FollowView::LookOf(const ZvSatelliteData& evaluated) const {
  return tletrack::LookOf(observer_, evaluated);
}

std::optional<PlannedPass> FollowView::NextPass(double from, double window, double min_el) const {
  const Time after = Time::FromSeconds(from);
  const double lowest = min_el * kDegree;
  const std::optional<Pass> pass =
      tletrack::NextPass(orbit_, observer_, after, lowest, window / kSecondsPerDay);
  if (!pass) return std::nullopt;
  // The climb to min_el lies between the rise (or now, in a pass under
  // way) and the summit.
  const Time below = pass->rise ? std::max(after, pass->rise->time.Plus(-1.0)) : after;
  if (!(below < pass->summit.time)) return std::nullopt;
  const Time start = ElevationReached(orbit_, observer_, below, pass->summit.time, lowest);
  if (SecondsBetween(after, start) >= window) return std::nullopt;
  return PassFrom(start.InSeconds(), min_el);
}

PlannedPass FollowView::PassFrom(double start, double min_el) const {
  PlannedPass pass;
  pass.start = start;
  const double first = LookAt(start).azimuth / kDegree;
  double previous = first, unwrapped = first;
  pass.sweep = {first, first, first};
  double t = start;
  while (t - start < kSweepLimit) {
    t += t - start < kLongSweepAfter ? kSweepStep : kLongSweepStep;
    const Look look = LookAt(t);
    if (look.status != EvaluationStatus::ok || look.elevation < min_el * kDegree) break;
    const double azimuth = look.azimuth / kDegree;
    double change = azimuth - previous;
    change -= 360.0 * std::round(change / 360.0);
    unwrapped += change;
    previous = azimuth;
    pass.sweep.lowest = std::min(pass.sweep.lowest, unwrapped);
    pass.sweep.highest = std::max(pass.sweep.highest, unwrapped);
  }
  pass.end = t;
  return pass;
}

}  // namespace tletrack::cli
