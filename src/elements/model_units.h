// The conversion every element form shares: degrees and revolutions per day
// of the element set to the radians and minutes the trackers work in.
#pragma once

#include "tletrack.h"

namespace tletrack::elements {

// xincl, xnodeo, omegao, xmo in degrees, xno in rev/day, xndt2o in rev/day^2
// and xndd6o in rev/day^3 become radians, rad/min, rad/min^2, rad/min^3.
void ToModelUnits(ZvSatelliteData* Keps);

}  // namespace tletrack::elements
