// One object as seen from the station at any moment, to a fraction of a
// second, and the passes ahead of it: what the follow mode needs.
#pragma once

#include <optional>

#include "modes/rotator_client.h"
#include "options/station_file.h"
#include "tletrack.h"

namespace tletrack::cli {

// A pass found ahead, or the one under way.
struct PlannedPass {
  double start = 0;  // clock seconds: the climb to the lowest elevation, or now
  double end = 0;    // the drop below it (or as far as the sweep looked)
  PassSweep sweep;   // azimuths from start to end
};

class FollowView {
 public:
  // `stored`: a parsed record with its tracker code.
  FollowView(const ZvSatelliteData& stored, const Observer& observer);

  // The object evaluated at `time` (clock seconds with a fraction).
  ZvSatelliteData EvaluatedAt(double time) const;
  // A satellite evaluated `minutes` after its epoch, the Earth turned to that
  // moment: the model runs at exactly those minutes.
  ZvSatelliteData EvaluatedAtMinutes(double minutes) const;
  // The look of an evaluated record, as LookAt makes it.
  Look LookOf(const ZvSatelliteData& evaluated) const;
  Look LookAt(double time) const;

  // The pass that climbs to `min_el` (degrees) next after `from`, where the
  // object is below it, within `window` seconds: the library's next pass,
  // from the moment it reaches min_el.
  std::optional<PlannedPass> NextPass(double from, double window, double min_el) const;
  // The pass under way at `start`, where the object is at or above `min_el`.
  PlannedPass PassFrom(double start, double min_el) const;

 private:
  Orbit orbit_;
  Observer observer_;
};

}  // namespace tletrack::cli
