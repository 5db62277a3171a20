// The public pass finder: the station's passes as the pass search finds
// them, in the library's units.
#include <algorithm>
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

namespace {
// The moments in (low, high] where the look goes from `below` being true to
// false, to kReached: for a climb, the first moment at or above; for a
// descent, the first below.
template <typename Below>
Time Halve(Time low, Time high, const Below& below) {
  double lo = 0, hi = SecondsBetween(low, high);
  while (hi - lo > kReached) {
    const double middle = 0.5 * (lo + hi);
    (below(low.Plus(middle)) ? lo : hi) = middle;
  }
  return low.Plus(hi);
}

struct Span {
  Time start, end;
};

// Where one observer sees the body at or above `min_elevation`: each pass
// that climbs to it, from the climb to the drop, to kReached.
std::vector<Span> SpansAbove(const Orbit& body, const Observer& observer, Time start, Time end,
                             double min_elevation) {
  auto under = [&](Time t) {
    const Look look = LookAt(body, observer, t);
    return !(look.status == EvaluationStatus::ok && look.elevation >= min_elevation);
  };
  std::vector<Span> spans;
  for (const Pass& pass : FindPasses(body, observer, start, end, min_elevation)) {
    const Time top = pass.summit.time;
    // A summit between the seconds may reach the minimum where no second does.
    if (under(top)) continue;
    const Time from = pass.rise ? pass.rise->time.Plus(-1.0) : start;
    const Time rise = under(from) ? Halve(from, top, under) : from;
    const Time last = pass.set ? pass.set->time : Time{WholeSecond(end), 0.0}.Plus(kSecondsPerDay);
    const Time set = under(last) ? Halve(top, last, [&](Time t) { return !under(t); }) : last;
    spans.push_back({rise, set});
  }
  return spans;
}

double LowestElevation(const Orbit& body, const std::vector<Observer>& observers, Time t) {
  double lowest = 10.0;
  for (const Observer& observer : observers) {
    const Look look = LookAt(body, observer, t);
    lowest = std::min(lowest, look.status == EvaluationStatus::ok ? look.elevation : -10.0);
  }
  return lowest;
}
}  // namespace

std::vector<MutualWindow> MutualWindows(const Orbit& body, const std::vector<Observer>& observers,
                                        Time start, Time end, double min_elevation) {
  std::vector<MutualWindow> windows;
  if (observers.empty()) return windows;
  // The intersection of every observer's spans, one observer at a time.
  std::vector<Span> common = SpansAbove(body, observers[0], start, end, min_elevation);
  for (std::size_t k = 1; k < observers.size(); ++k) {
    const std::vector<Span> spans = SpansAbove(body, observers[k], start, end, min_elevation);
    std::vector<Span> both;
    std::size_t i = 0, j = 0;
    while (i < common.size() && j < spans.size()) {
      const Time from = std::max(common[i].start, spans[j].start);
      const Time to = std::min(common[i].end, spans[j].end);
      if (from < to) both.push_back({from, to});
      (common[i].end < spans[j].end ? i : j) += 1;
    }
    common = std::move(both);
  }
  for (const Span& span : common) {
    if (!(span.start < end) && span.start != start) continue;
    // The best second first, then hundredths about it: the lowest elevation
    // of several smooth curves has its top at a kink, which no parabola fits.
    const double length = SecondsBetween(span.start, span.end);
    const double step = std::max(1.0, length / 20000.0);
    double best = -10.0, at = 0;
    for (double t = 0; t < length; t += step) {
      const double lowest = LowestElevation(body, observers, span.start.Plus(t));
      if (lowest > best) best = lowest, at = t;
    }
    for (double t = std::max(0.0, at - step); t <= std::min(length, at + step); t += kReached) {
      best = std::max(best, LowestElevation(body, observers, span.start.Plus(t)));
    }
    windows.push_back({span.start, span.end, best});
  }
  return windows;
}

std::int64_t AOS_LOS(const Orbit& body, std::int64_t StartTime, std::int64_t EndTime,
                     const Observer& observer, int AOS) {
  return passes::NextCrossing(passes::HorizonView(body, observer.station, observer.refraction),
                              StartTime, EndTime, passes::CrossingOfAos(AOS));
}

}  // namespace tletrack
