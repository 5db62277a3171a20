// The horizon-crossing search and what it looks at.
#pragma once

#include <cstdint>

#include "sky/look_angles.h"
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

// One object's prepared orbit as one station sees it. Every look gives the
// numbers SatelliteObservation gives for the record Viewpoint leaves at that
// time, without the geodetic point, which a look does not use.
class HorizonView {
 public:
  HorizonView(const Orbit& orbit, double StationLat, double StationLon);

  const Orbit& orbit() const { return orbit_; }
  LookVector LookAt(std::int64_t time) const;
  // The record at `time` with everything Viewpoint derives.
  ZvSatelliteData RecordAt(std::int64_t time) const { return orbit_.RecordAt(time); }
  bool Meets(std::int64_t time, int AOS) const;
  // The sine of the elevation to within kRoughSineError of the exact look's
  // up / range, for comparing elevations cheaply.
  static constexpr double kRoughSineError = 1.0e-10;
  double RoughElevationSine(std::int64_t time) const;

 private:
  struct Rough {
    double x, y, z;  // inertial position, km
    double up, range;
  };
  Rough RoughLookAt(std::int64_t time) const;

  Orbit orbit_;
  StationFrame frame_;
};

// AOS_LOS on a view: the next rise (AOS 1) or set (AOS 0) after StartTime
// and before EndTime, 0 when none.
std::int64_t NextCrossing(const HorizonView& view, std::int64_t StartTime, std::int64_t EndTime,
                          int AOS);

}  // namespace tletrack::sky
