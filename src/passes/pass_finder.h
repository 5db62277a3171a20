// Every pass of one object over one station within a window: its rise,
// highest point and set, found to the second, and whether it can be seen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tletrack.h"

namespace tletrack::passes {

struct Look {
  double azimuth;    // rad in [0, 2 pi)
  double elevation;  // rad
};

struct Event {
  std::int64_t time;
  Look look;
};

struct Pass {
  std::optional<Event> aos;  // none when the object was already up
  Event highest;
  std::optional<Event> los;  // none when it has not set a day after the window
  bool visible = false;
};

class StationView;

// One object as one station sees it, its orbit prepared once. At and
// PassesIn keep the last record evaluated: one finder serves one thread.
class PassFinder {
 public:
  // `min_el` (degrees): the scan is made fine enough to find every pass that
  // climbs to 1 degree, or to min_el when higher.
  PassFinder(const Orbit& orbit, const Observer& observer, double min_el);
  PassFinder(const ZvSatelliteData& record, const Station& station, bool refraction, double min_el);
  ~PassFinder();
  PassFinder(const PassFinder&) = delete;
  PassFinder& operator=(const PassFinder&) = delete;

  // The record at `time` with everything Viewpoint derives.
  const ZvSatelliteData& At(std::int64_t time) const;
  // The passes that rise in [start, end), and one already up at start; each
  // followed to its set up to a day past the window.
  std::vector<Pass> PassesIn(std::int64_t start, std::int64_t end) const;

 private:
  std::unique_ptr<StationView> view_;
};

}  // namespace tletrack::passes
