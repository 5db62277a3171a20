// The public pass finder: the station's passes as the pass search finds
// them, in the library's units.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "constants/model_constants.h"
#include "entry/entry.h"
#include "passes/aos_prediction.h"
#include "passes/pass_finder.h"
#include "tletrack.h"

namespace tletrack {

namespace {
constexpr double kSecondsPerDay = 86400.0;
// How close ElevationReached comes to the moment, in seconds.
constexpr double kReached = 0.01;

// The search works on whole seconds: a moment between two is taken at the
// later one.
std::int64_t WholeSecond(Time time) { return time.seconds + (time.fraction > 0 ? 1 : 0); }

PassEvent EventOf(const passes::Event& event) {
  return {Time{event.time, 0.0}, event.look.azimuth, event.look.elevation};
}

Pass PassOf(const passes::Pass& found) {
  Pass pass;
  if (found.aos) pass.rise = EventOf(*found.aos);
  pass.summit = EventOf(found.highest);
  if (found.los) pass.set = EventOf(*found.los);
  pass.visible = found.visible;
  return pass;
}

// The finder takes its lowest summit in degrees; a whole or half degree in
// radians comes back to itself.
double InDegrees(double elevation) { return elevation / kDegree; }

// The passes the finder gives in [start, end) that climb to min_elevation.
void AppendPasses(const passes::PassFinder& finder, std::int64_t start, std::int64_t end,
                  double min_elevation, std::vector<Pass>* passes) {
  for (const passes::Pass& found : finder.PassesIn(start, end)) {
    if (found.highest.look.elevation < min_elevation) continue;
    passes->push_back(PassOf(found));
  }
}
}  // namespace

std::vector<Pass> FindPasses(const Orbit& body, const Observer& observer, Time start, Time end,
                             double min_elevation) {
  const passes::PassFinder finder(body, observer, InDegrees(min_elevation));
  std::vector<Pass> passes;
  const std::int64_t from = WholeSecond(start);
  if (StatusOf(finder.At(from)) != EvaluationStatus::ok) return passes;
  AppendPasses(finder, from, WholeSecond(end), min_elevation, &passes);
  return passes;
}

std::optional<Pass> NextPass(const Orbit& body, const Observer& observer, Time after,
                             double min_elevation, double within_days) {
  const passes::PassFinder finder(body, observer, InDegrees(min_elevation));
  const std::int64_t from = WholeSecond(after);
  if (StatusOf(finder.At(from)) != EvaluationStatus::ok) return std::nullopt;
  const std::int64_t until = from + std::llround(within_days * kSecondsPerDay);
  // A day at a time, so that the first pass is found without the whole
  // window's; a pass over a day's end is followed to its set in the first.
  constexpr std::int64_t kChunk = 86400;
  for (std::int64_t start = from; start < until; start += kChunk) {
    std::vector<Pass> passes;
    const std::int64_t end = std::min(until, start + kChunk);
    if (start != from && StatusOf(finder.At(start)) != EvaluationStatus::ok) break;
    AppendPasses(finder, start, end, min_elevation, &passes);
    if (!passes.empty()) return passes.front();
  }
  return std::nullopt;
}

Time ElevationReached(const Orbit& body, const Observer& observer, Time below, Time above,
                      double elevation) {
  auto reached = [&](Time time) {
    const Look look = LookAt(body, observer, time);
    return look.status == EvaluationStatus::ok && look.elevation >= elevation;
  };
  // Halving on seconds from `below`, so that each middle is one rounding away.
  const double span = SecondsBetween(below, above);
  double low = 0, high = span;
  while (high - low > kReached) {
    const double middle = 0.5 * (low + high);
    (reached(below.Plus(middle)) ? high : low) = middle;
  }
  return below.Plus(high);
}

std::int64_t AOS_LOS(const Orbit& body, std::int64_t StartTime, std::int64_t EndTime,
                     const Observer& observer, int AOS) {
  return passes::NextCrossing(passes::HorizonView(body, observer.station, observer.refraction),
                              StartTime, EndTime, passes::CrossingOfAos(AOS));
}

}  // namespace tletrack
