// Decay that stays decayed. A model says at each moment whether it has run
// out or put the object under the surface; the object counts as decayed from
// the first such moment on (forward from the epoch, and backward from it for
// times before the epoch), and is tracked until then even when its mean
// perigee already lies inside the Earth.
//
// The first moment is searched only when the mean perigee a(1 - |e|) comes
// within kDecayWatchKm of the surface at the epoch or at the evaluated time;
// for every other evaluation the rule costs one mean-motion recovery. The
// search asks at doubling times from the epoch (1, 2, 4 ... minutes) whether
// the object is down by the next perigee of its osculating orbit, bisects the
// first bracket to within an eighth of a revolution and then bisects the
// moment itself: some 100 model evaluations, whatever the span. It takes
// coming down as lasting; a perigee that dips under the surface and rises
// again before a later lasting descent may be passed over.
//
// The record path (sgp4() and the other trackers) runs the search up to the
// evaluated time on every call; a prepared orbit runs FirstDecayedMinute once
// in each direction and keeps the two results: both give the same status,
// because the search visits the same moments whatever its limit.
#pragma once

#include "propagation/tracker_output.h"
#include "tletrack.h"

namespace tletrack::model {

constexpr double kDecayWatchKm = 100.0;

// One model evaluation: the tracker's own result in x..zdot (a position, the
// decayed mark or the invalid one) and the mean orbit it reached.
using TrackerModel = MeanOrbit (*)(ZvSatelliteData*);

// The models of the five tracker codes; nullptr for any other code.
TrackerModel ModelOf(int tracker);

// Whether the evaluated record carries a position (neither mark).
bool HasPosition(const ZvSatelliteData& evaluated);

// Whether the search applies to an evaluation of `record` whose model
// reached `mean` at its time: the mean perigee within kDecayWatchKm of the
// surface there or at the epoch.
bool NearSurfaceInSpan(const ZvSatelliteData& record, const MeanOrbit& mean);

// FirstDecayedMinute with the model given.
double FirstDecayedMinuteOf(const ZvSatelliteData& record, TrackerModel model, double limit);

// Whether an evaluation at tsince that its model calls ok is decayed by the
// first decayed moments found before: forward for tsince > 0 (forward <=
// tsince), backward for tsince < 0 (backward >= tsince).
bool DecayedBy(double forward, double backward, double tsince);

// The record path: runs the model on SatStat at its DeltaT and writes the
// decayed mark when an earlier moment in the span was decayed.
void TrackWithDecay(ZvSatelliteData* SatStat, TrackerModel model);

}  // namespace tletrack::model
