#include "sky/aos_prediction.h"

#include <algorithm>
#include <cmath>

#include "propagation/model_constants.h"
#include "sky/station_look.h"

namespace tletrack {

namespace sky {

namespace {
constexpr double xkmper = 6378.135;
constexpr double beta = 0.08726646259971647;  // 5 degrees
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kPseudoSatelliteRate = 0.00436;        // rad/min, about one turn a day
constexpr double kSecondsPerTurn = 376.99111843077515;  // 120 pi: 2 pi rad * 60 s
// Beyond this a step cannot be held as whole seconds.
constexpr double kLongestStep = 4.0e18;
}  // namespace

std::int64_t AosStep(const ZvSatelliteData& state) {
  const double height = state.GeodeticAltitude;
  if (!(height > 0.0) || !std::isfinite(height)) return 0;
  const double gamma = xkmper / (xkmper + height);
  const double theta = std::acos(gamma);
  const double tanb = std::tan(beta);
  const double tan2b = tanb * tanb;
  const double tan2bpo = tan2b + 1;
  double u = tan2b * gamma * gamma / tan2bpo / tan2bpo;
  u = (1 - gamma * gamma) / tan2bpo + u;
  u = std::sqrt(u) - tanb / tan2bpo;
  u = std::asin(u);
  double alpha = theta - u;
  alpha = alpha / kTwoOverPi;
  alpha = alpha / 4.0;

  double t = kPseudoSatelliteRate;
  if (state.sat_id >= 0) {
    t = state.xno;
    if (!(t > 0.0)) return 0;
  }
  t = kSecondsPerTurn / t;
  if (!std::isfinite(alpha) || !(t < kLongestStep)) return 0;
  const double step = std::trunc(t) * alpha;
  if (!(step >= 0.0 && step < kLongestStep)) return 0;
  auto delta_t = static_cast<std::int64_t>(step);
  if (delta_t == 0) delta_t = 1;
  return delta_t;
}

std::int64_t PassStep(const ZvSatelliteData& state, double peak, double station_radius) {
  const std::int64_t coarse = AosStep(state);
  if (coarse == 0 || state.sat_id < 0 || !(state.eo >= 0.0 && state.eo < 1.0)) return coarse;
  // The lowest the object comes: its perigee, or lower if it is there now.
  const double a = std::pow(model::xke / state.xno, model::kTwoThirds) * xkmper;
  double r = std::min(a * (1 - state.eo), xkmper + state.GeodeticAltitude);
  // The up of an ellipsoid's normal leans up to 0.2 degrees off the radius.
  peak += 0.2 * beta / 5.0;
  r = std::max(r, station_radius + 50.0);
  const double horizon = std::acos(station_radius / r);
  const double closest = std::acos(station_radius / r * std::cos(peak)) - peak;
  const double half_chord = std::acos(std::cos(horizon) / std::cos(closest));
  const double e = state.eo;
  const double fastest =
      state.xno / 60.0 * (1 + e) * (1 + e) / std::pow(1 - e * e, 1.5) + kEarthSpin;  // rad/s
  const double shortest = 0.9 * 2 * half_chord / fastest;
  if (!std::isfinite(shortest)) return coarse;
  const auto step = std::max<std::int64_t>(1, static_cast<std::int64_t>(shortest));
  return std::min(coarse, step);
}

bool MeetsCrossingCondition(double elevation, int AOS) { return (AOS != 0) != (elevation < 0); }

}  // namespace sky

namespace {
// The station and the horizon the search looks for.
struct Sight {
  Station station;
  bool refraction;
};

void Propagate(ZvSatelliteData* Keps, std::int64_t time) {
  Keps->TimeT = time;
  if (Keps->sat_id >= 0) {
    Viewpoint(Keps);
  } else if (Keps->sat_id == kSunId) {
    sol(Keps);
  } else if (Keps->sat_id == kMoonId) {
    luna(Keps);
  }
}

bool CrossingCondition(const ZvSatelliteData& Keps, const Sight& sight, int AOS) {
  double el = sky::ElevationFrom(sight.station, Keps);
  if (sight.refraction) el = ApparentElevation(el);
  return sky::MeetsCrossingCondition(el, AOS);
}

// t + step, held at `limit` so that the scan cannot run past the end of the
// clock; the loop only compares the sum with the limit.
std::int64_t Advance(std::int64_t t, std::int64_t step, std::int64_t limit) {
  if (t >= limit) return limit;
  const std::uint64_t room = static_cast<std::uint64_t>(limit) - static_cast<std::uint64_t>(t);
  return room > static_cast<std::uint64_t>(step) ? t + step : limit;
}
}  // namespace

std::int64_t AOS_LOS(ZvSatelliteData Keps, std::int64_t StartTime, std::int64_t EndTime, double lat,
                     double lon, int AOS) {
  return AOS_LOS(Keps, StartTime, EndTime, Station{lat, lon, 0.0, StationModel::spherical}, AOS);
}

std::int64_t AOS_LOS(ZvSatelliteData Keps, std::int64_t StartTime, std::int64_t EndTime,
                     const Station& where, int AOS, bool refraction, std::int64_t step) {
  const Sight station{where, refraction};
  Keps.iflag = 1;
  Propagate(&Keps, StartTime);
  if (StatusOf(Keps) != EvaluationStatus::ok) return 0;
  std::int64_t delta_t = step > 0 ? step : sky::AosStep(Keps);
  if (delta_t == 0) return 0;

  bool next = CrossingCondition(Keps, station, AOS);
  bool last = next;
  std::int64_t t2 = Advance(StartTime, delta_t, EndTime);
  while ((last || !next) && t2 < EndTime) {
    last = next;
    Propagate(&Keps, t2);
    next = CrossingCondition(Keps, station, AOS);
    t2 = Advance(t2, delta_t, EndTime);
  }
  // Also a crossing seen at the last sample: the window has ended.
  if (t2 >= EndTime) return 0;

  // Halve the step back towards the crossing; the first probe falls on the
  // sample already known to meet the condition.
  std::int64_t t1 = t2 - delta_t;
  while (delta_t > 0) {
    Propagate(&Keps, t1);
    const bool midd = CrossingCondition(Keps, station, AOS);
    delta_t = delta_t / 2;
    if (midd) {
      t1 -= delta_t;
    } else {
      t1 += delta_t;
    }
  }
  return t1;
}

}  // namespace tletrack
