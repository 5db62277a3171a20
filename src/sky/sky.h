// What the other modules of the library use of the sky: the sub-satellite
// point, the Sun and the Moon as records, and the look angles from a station
// (see tletrack.h; the pieces of each are in globe.h, station_look.h,
// look_angles.h and sunlight.h).
#pragma once

#include <cstdint>

#include "sky/globe.h"
#include "sky/look_angles.h"
#include "sky/station_look.h"
#include "sky/sunlight.h"
#include "tletrack.h"

namespace tletrack {

void globe(ZvSatelliteData* SatStat);
void sol(ZvSatelliteData* Keps);
void luna(ZvSatelliteData* Keps);
void SatelliteObservation(ZvSatelliteData SatStat, double StationLat, double StationLon,
                          double* azimuth, double* elevation, double* range);
EarthFixedVector StationPosition(const Station& station);
Observation ObserveFrom(const Station& station, const ZvSatelliteData& evaluated);
double ApparentElevation(double geometric);

}  // namespace tletrack
