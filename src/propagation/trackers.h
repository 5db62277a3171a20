// What the other modules of the library use of the propagation: the five
// trackers on a record, the decay search, and the model time of a clock time
// (model_time.h); the prepared trackers are in prepared_trackers.h.
#pragma once

#include "propagation/model_time.h"
#include "tletrack.h"

namespace tletrack {

void sgp(ZvSatelliteData* SatStat);
void sgp4(ZvSatelliteData* SatStat);
void sdp4(ZvSatelliteData* SatStat);
void sgp8(ZvSatelliteData* SatStat);
void sdp8(ZvSatelliteData* SatStat);
double FirstDecayedMinute(const ZvSatelliteData& record, double limit);

}  // namespace tletrack
