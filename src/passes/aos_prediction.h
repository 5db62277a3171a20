// The horizon-crossing search and what it looks at.
#pragma once

#include <cstdint>

#include "entry/entry.h"
#include "sky/look_angles.h"
#include "sky/station_look.h"
#include "tletrack.h"

namespace tletrack::passes {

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

// Which crossing a search looks for (AOS_LOS's AOS 1 and 0).
enum class Crossing { set, rise };
constexpr Crossing CrossingOfAos(int AOS) { return AOS != 0 ? Crossing::rise : Crossing::set; }

// The condition the search looks for: for a rise, at or above the horizon
// (an elevation of exactly 0 is up); for a set, below it.
bool MeetsCrossingCondition(double elevation, Crossing crossing);

// One object's prepared orbit as one station sees it. Every look gives the
// numbers ElevationFrom (with ApparentElevation when refraction is asked)
// gives for the record Viewpoint leaves at that time, without the geodetic
// point, which a look does not use.
class HorizonView {
 public:
  HorizonView(const Orbit& orbit, const Station& station, bool refraction = false);
  HorizonView(const Orbit& orbit, double StationLat, double StationLon)
      : HorizonView(orbit, Station{StationLat, StationLon, 0.0, StationModel::spherical}) {}

  const Orbit& orbit() const { return orbit_; }
  // The record at `time` with everything Viewpoint derives.
  ZvSatelliteData RecordAt(std::int64_t time) const { return orbit_.RecordAt(time); }
  // Elevation (rad, apparent with refraction) and, when asked, azimuth.
  double ElevationAt(std::int64_t time, double* azimuth = nullptr) const;
  bool Meets(std::int64_t time, Crossing crossing) const { return Meets(time, crossing, nullptr); }
  // The same, and for a near-earth satellite seen from the sphere without
  // refraction the seconds it is certain to stay below the horizon from
  // `time` on (0 when it is not below or no bound is known): its distance
  // below the horizon plane over the most it can climb in a second.
  bool Meets(std::int64_t time, Crossing crossing, double* below_for) const;
  // Whether Meets evaluates the orbit at every moment it is asked (no bound
  // lets it pass over moments): a satellite, and a station off the sphere or
  // with refraction. Such a view answers the same from the orbit's state at
  // `time`, as orbit().At gives it.
  bool EvaluatesEverySample() const { return !Plain() && orbit_.record().sat_id >= 0; }
  bool Meets(std::int64_t time, const State& state, Crossing crossing) const;
  // ElevationAt from a satellite's state at `time`.
  double ElevationAt(std::int64_t time, const State& state, double* azimuth = nullptr) const {
    return ElevationWith(time, state, azimuth);
  }

  // For a station on the sphere without refraction: the sine of the
  // elevation to within kRoughSineError of the exact look's, for comparing
  // elevations cheaply. NaN for any other station.
  static constexpr double kRoughSineError = 1.0e-10;
  double RoughElevationSine(std::int64_t time) const;

  // For the same stations and a near-earth satellite of small eccentricity:
  // the rough sine at `time`, its rate (1/s) from the velocity, and how far
  // the sine can stray from its tangent within `span` seconds at most (a
  // bound on its curvature and on the model's velocity against its motion).
  // False when no such bound is known (then nothing is set).
  struct Slope {
    double sine, rate;
    double range, speed;  // km, km/s: today's range and the fastest motion
  };
  bool RoughSlopeAt(std::int64_t time, Slope* slope) const;
  // The most the sine can exceed its tangent line from `slope` after h s;
  // infinite when the bound does not hold that far.
  static double SlopeSlack(const Slope& slope, double h);

 private:
  struct Rough {
    double x, y, z;     // inertial position, km
    double vx, vy, vz;  // inertial velocity, km/s
    double up, range;
  };
  Rough RoughLookAt(std::int64_t time) const;
  // Seconds the object below the horizon plane stays below at least.
  double BelowFor(const Rough& rough, double margin) const;
  // The spherical station's exact look vector at `time`.
  sky::LookVector LookAt(std::int64_t time) const;
  // A satellite's look and elevation from its state at `time`.
  sky::LookVector LookWith(std::int64_t time, const State& state) const;
  double ElevationWith(std::int64_t time, const State& state, double* azimuth = nullptr) const;
  bool Plain() const { return station_.model == StationModel::spherical && !refraction_; }
  static bool Bounded(const ZvSatelliteData& record);

  Orbit orbit_;
  Station station_;
  bool refraction_;
  bool bounded_;  // a near-earth satellite whose climb has a known bound
  double eccentricity_bound_;
  sky::StationFrame frame_;
  sky::StationAxes axes_;  // the geodetic station's
};

// t + step, held at `limit` so that a scan cannot run past the end of the
// clock; a scan's loop only compares the sum with the limit.
std::int64_t Advance(std::int64_t t, std::int64_t step, std::int64_t limit);

// The scan of NextCrossing alone: the first sample that meets the
// condition (`met`), the sample a step before it not having met it, and the
// step; false where NextCrossing gives 0 before it halves the step.
struct CrossingBracket {
  std::int64_t met, step;
};
bool ScanForCrossing(const HorizonView& view, const ZvSatelliteData& start, std::int64_t StartTime,
                     std::int64_t EndTime, Crossing crossing, std::int64_t step,
                     CrossingBracket* bracket);
// NextCrossing's halving of the step from a bracket: its answer.
std::int64_t HalveTowardsCrossing(const HorizonView& view, const CrossingBracket& bracket,
                                  Crossing crossing);

// AOS_LOS on a view: the next rise or set after StartTime and before
// EndTime, 0 when none; `step` overrides the scan step when above 0.
std::int64_t NextCrossing(const HorizonView& view, std::int64_t StartTime, std::int64_t EndTime,
                          Crossing crossing, std::int64_t step = 0);
// The same from the record the view gives at StartTime, already at hand.
std::int64_t NextCrossing(const HorizonView& view, const ZvSatelliteData& start,
                          std::int64_t StartTime, std::int64_t EndTime, Crossing crossing,
                          std::int64_t step = 0);

}  // namespace tletrack::passes
