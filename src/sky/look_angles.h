// The station's view worked out once per station: its up, north and east
// directions and its position on the sphere, so that each look at an object
// costs only the object's part. The numbers are those of
// SatelliteObservation, which is built on these.
#pragma once

namespace tletrack::sky {

struct StationFrame {
  double xu, yu, zu;  // up
  double xv, yv, zv;  // position, km
  double xn, yn, zn;  // north
  double xe, ye, ze;  // east
};
StationFrame FrameOf(double StationLat, double StationLon);

// The station-to-object vector's components along up, east and north, and
// its length, from the object's geocentric latitude, east longitude (rad)
// and distance (km).
struct LookVector {
  double up, east, north, range;
};
LookVector LookVectorOf(const StationFrame& frame, double lat, double lon, double alt);

// Azimuth and elevation (rad) of a look vector, as SatelliteObservation
// gives them.
double AzimuthOf(const LookVector& look);
double ElevationOf(const LookVector& look);

// Whether the elevation would be negative, without computing it: the sine's
// sign decides, and a sine that is not a number is not negative.
bool ElevationNegative(const LookVector& look);

}  // namespace tletrack::sky
