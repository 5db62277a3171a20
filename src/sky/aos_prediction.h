// The scan step of the horizon-crossing search.
#pragma once

#include <cstdint>

#include "tletrack.h"

namespace tletrack::sky {

// Seconds between scan samples for an object evaluated at the start of the
// search (GeodeticAltitude, and xno for a satellite): a quarter of the time
// the object takes to cross the part of its orbit that is seen above 5
// degrees. 0 when the state gives no usable step: at or under the surface,
// no positive mean motion, or a non-finite quantity.
std::int64_t AosStep(const ZvSatelliteData& state);

// The condition the search looks for: with AOS set, at or above the horizon
// (an elevation of exactly 0 is up); with AOS clear, below it.
bool MeetsCrossingCondition(double elevation, int AOS);

}  // namespace tletrack::sky
