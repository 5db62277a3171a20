// What the other modules of the library use of the element sets: the
// choice of tracker from the elements alone (see tletrack.h).
#pragma once

#include "tletrack.h"

namespace tletrack {

void SelectTracker(ZvSatelliteData* SatStat);

}  // namespace tletrack
