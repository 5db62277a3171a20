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

// A step that no pass climbing to `peak` (rad) above the horizon of a station
// at most `station_radius` km from the centre can slip between: at most the
// shortest time such a pass spends above 0 degrees (lowest point of the
// orbit, fastest motion over the ground, a tenth to spare), and never more
// than AosStep. The Sun and the Moon keep AosStep.
std::int64_t PassStep(const ZvSatelliteData& state, double peak, double station_radius);

// The condition the search looks for: with AOS set, at or above the horizon
// (an elevation of exactly 0 is up); with AOS clear, below it.
bool MeetsCrossingCondition(double elevation, int AOS);

}  // namespace tletrack::sky
