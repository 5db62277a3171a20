// The observer and what it sees: a station on the Earth, and the look of a
// body (a satellite's orbit, the Sun, the Moon) from it at a moment. Part of
// tletrack.h, which includes it; the pass finder (passes.h) builds on it.
#pragma once

#include "tletrack.h"

namespace tletrack {

// Where the observer stands (see Station) and whether its elevations are the
// apparent ones, raised by the atmosphere's refraction (ApparentElevation).
struct Observer {
  Station station;
  bool refraction = false;

  // On the WGS-84 ellipsoid at a geodetic latitude and east longitude in
  // degrees and a height in metres, as a map or a receiver gives them.
  static Observer Geodetic(double latitude_deg, double longitude_deg, double height_m = 0);
  // On the trackers' sphere at a geocentric latitude and east longitude in
  // degrees, exactly as SatelliteObservation places a station.
  static Observer Spherical(double latitude_deg, double longitude_deg);
};

// What the observer sees of a body at one moment.
struct Look {
  EvaluationStatus status = EvaluationStatus::invalid;  // invalid too when a number is not finite
  double azimuth = 0;                                   // rad in [0, 2 pi), from north through east
  double elevation = 0;   // rad, apparent when the observer asks for refraction
  double range = 0;       // km
  double range_rate = 0;  // km/s, positive when receding; NaN for the Sun and the Moon
};

// The look of `body` from `observer` at `time`: one evaluation of the body.
Look LookAt(const Orbit& body, const Observer& observer, Time time);
// The same from a record already evaluated (Viewpoint's, sol's, luna's or
// Orbit::RecordAt's): its position, velocity and sub-satellite point are read.
Look LookOf(const Observer& observer, const ZvSatelliteData& evaluated);

// Whether the Sun lights the body at `time`: outside the Earth's shadow,
// taken as a cylinder of the trackers' earth radius (no penumbra).
bool Sunlit(const Orbit& body, Time time);

}  // namespace tletrack

#include "tletrack/passes.h"
