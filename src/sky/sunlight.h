// Whether the Sun lights an object: the Earth's shadow as a cylinder of the
// trackers' earth radius along the Sun's direction (no penumbra, no
// atmosphere), which is enough to tell whether a pass can be seen.
#pragma once

#include "tletrack.h"

namespace tletrack::sky {

// `evaluated` and `sun` (sol's record) at the same moment; inertial x, y, z.
bool Sunlit(const ZvSatelliteData& evaluated, const ZvSatelliteData& sun);

// How far inside the shadow the object is (km from the cylinder's wall); 0
// when it is lit.
double ShadowDepth(const ZvSatelliteData& evaluated, const ZvSatelliteData& sun);

}  // namespace tletrack::sky
