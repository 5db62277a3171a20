// The passes of a body over an observer: when it rises, stands highest and
// sets, and whether it can be seen. Part of tletrack.h, which includes it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tletrack/observer.h"

namespace tletrack {

// One moment of a pass and the body's direction then (rad, as Look gives).
struct PassEvent {
  Time time;
  double azimuth = 0;
  double elevation = 0;
};

struct Pass {
  std::optional<PassEvent> rise;  // none when the body was already up at the search's start
  PassEvent summit;               // the highest elevation, to the second
  std::optional<PassEvent> set;   // none when it is still up a day after the search's end
  // Lit by the Sun at 10 degrees or more above the horizon while the Sun is
  // 6 degrees or more below it; never for the Sun and the Moon themselves.
  bool visible = false;
};

// Every pass that rises in [start, end), and one already up at start, with
// its summit at or above `min_elevation` (rad); rise and set are the first
// whole seconds at or above the horizon and below it again (the apparent
// horizon with refraction). Times are taken to the whole second. A pass is
// followed to its set up to a day past `end`. Below 5 degrees of
// `min_elevation` the search is fine enough for every pass that climbs to
// 1 degree (or to min_elevation when higher); from 5 degrees on, for passes
// that climb to 5 degrees.
std::vector<Pass> FindPasses(const Orbit& body, const Observer& observer, Time start, Time end,
                             double min_elevation = 0);

// The first such pass under way at `after` or rising after it, within
// `within_days`; nothing when there is none, or when the body cannot be
// evaluated at `after`.
std::optional<Pass> NextPass(const Orbit& body, const Observer& observer, Time after,
                             double min_elevation = 0, double within_days = 7);

// The first moment in (below, above] at which the body stands at or above
// `elevation` (rad), to 0.01 s, where it stands below at `below` and at or
// above at `above`; a body that cannot be evaluated counts as below.
Time ElevationReached(const Orbit& body, const Observer& observer, Time below, Time above,
                      double elevation);

// A stretch of time in which the body stands at or above a minimum
// elevation from every one of several observers at once: when two stations
// can work each other through a satellite.
struct MutualWindow {
  Time start;  // every observer sees the body at or above the minimum from here, to 0.01 s
  Time end;    // the first moment one of them no longer does
  // The highest, over the window, of the lowest of the observers' elevations
  // (rad), to the accuracy of a pass's summit.
  double min_elevation = 0;
};

// The mutual windows of `observers` (two or more) that begin in [start, end),
// and one under way at start, each followed to its end up to a day past
// `end`; built on each observer's passes.
std::vector<MutualWindow> MutualWindows(const Orbit& body, const std::vector<Observer>& observers,
                                        Time start, Time end, double min_elevation = 0);

// AOS_LOS on a prepared orbit and any observer: the same scan and halving,
// the same answers.
std::int64_t AOS_LOS(const Orbit& body, std::int64_t StartTime, std::int64_t EndTime,
                     const Observer& observer, int AOS);

}  // namespace tletrack
