// What the horizon search uses of the entry of the record: Viewpoint and
// RunTracker, the status of an evaluated record, and the prepared orbit
// (the class Orbit, whose declaration is the public one in tletrack.h).
// The entry sits above the trackers and the sky: it sends the Sun and the
// Moon to their routines, the satellites to their tracker, and derives the
// sub-satellite point, so that neither of those calls the other.
#pragma once

#include "tletrack.h"

namespace tletrack {

void Viewpoint(ZvSatelliteData* Keps);
void RunTracker(ZvSatelliteData* SatStat);
EvaluationStatus StatusOf(const ZvSatelliteData& evaluated);
const char* StatusText(EvaluationStatus status);

}  // namespace tletrack
