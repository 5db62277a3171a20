// Element sets for the tracker tests: the two reference sets of the fixture
// file, read and parsed the way the program does it, and a builder for
// element sets with chosen numbers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tletrack.h"

namespace tletrack::testing_support {

constexpr double kDegree = 0.017453292519943295;
constexpr double kRevPerDay = 6.283185307179586 / 1440.0;  // rev/day to rad/min

constexpr double kEarthRadiusKm = 6378.135;

// Every set of an element file, parsed.
inline std::vector<ZvSatelliteData> LoadParsed(const std::string& path) {
  std::vector<ZvSatelliteData> sats;
  std::string reason;
  EXPECT_TRUE(LoadElementFile(path, &sats, &reason)) << reason;
  for (ZvSatelliteData& sat : sats) KepParser(&sat);
  return sats;
}

// The parsed set with this catalogue number in the element file at path.
inline ZvSatelliteData SetById(const std::string& path, int sat_id) {
  for (const ZvSatelliteData& sat : LoadParsed(path)) {
    if (sat.sat_id == sat_id) return sat;
  }
  ADD_FAILURE() << "no set " << sat_id << " in " << path;
  return ZvSatelliteData{};
}

// The parsed record of the fixture set whose name line is `name`
// ("TEST SAT SGP4" or "TEST SAT SDP4"); a failed assertion if it is missing.
inline ZvSatelliteData ReferenceSet(const std::string& name) {
  std::vector<ZvSatelliteData> sets;
  std::string reason;
  const bool loaded = LoadElementFile(TLETRACK_TEST_DATA "/reference.tle", &sets, &reason);
  EXPECT_TRUE(loaded) << reason;
  for (ZvSatelliteData& record : sets) {
    if (name == record.name) {
      KepParser(&record);
      return record;
    }
  }
  ADD_FAILURE() << "no element set named " << name;
  return ZvSatelliteData{};
}

// A record with the given elements (degrees, revolutions per day) in model
// units, as the parser would leave it; bstar per earth radius.
struct Elements {
  double inclination_deg = 51.6;
  double node_deg = 100.0;
  double eccentricity = 0.001;
  double perigee_deg = 90.0;
  double mean_anomaly_deg = 30.0;
  double revs_per_day = 15.5;
  double bstar = 1.0e-4;
  double ndot2 = 0.0;   // rev/day^2, half the first derivative
  double nddot6 = 0.0;  // rev/day^3, a sixth of the second derivative
};

inline ZvSatelliteData RecordOf(const Elements& e) {
  ZvSatelliteData r{};
  r.sat_id = 99999;
  r.year = 118.0;
  r.KepDay = 1.0;
  r.xincl = e.inclination_deg * kDegree;
  r.xnodeo = e.node_deg * kDegree;
  r.eo = e.eccentricity;
  r.omegao = e.perigee_deg * kDegree;
  r.xmo = e.mean_anomaly_deg * kDegree;
  r.xno = e.revs_per_day * kRevPerDay;
  r.bstar = e.bstar;
  r.xndt2o = e.ndot2 * kRevPerDay / 1440.0;
  r.xndd6o = e.nddot6 * kRevPerDay / 1440.0 / 1440.0;
  r.tracker = kTrackerSgp4;
  return r;
}

// The record evaluated by `tracker` at tsince minutes.
template <typename Tracker>
ZvSatelliteData At(ZvSatelliteData r, double tsince, Tracker tracker) {
  r.DeltaT = tsince;
  r.iflag = 1;
  tracker(&r);
  return r;
}

inline double Radius(const ZvSatelliteData& r) {
  return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
}
inline double Speed(const ZvSatelliteData& r) {
  return std::sqrt(r.xdot * r.xdot + r.ydot * r.ydot + r.zdot * r.zdot);
}
inline double Distance(const ZvSatelliteData& a, const ZvSatelliteData& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Bitwise equality of the six outputs.
inline bool SameState(const ZvSatelliteData& a, const ZvSatelliteData& b) {
  const double pa[6] = {a.x, a.y, a.z, a.xdot, a.ydot, a.zdot};
  const double pb[6] = {b.x, b.y, b.z, b.xdot, b.ydot, b.zdot};
  return std::memcmp(pa, pb, sizeof pa) == 0;
}

inline bool AllNaN(const ZvSatelliteData& r) {
  return std::isnan(r.x) && std::isnan(r.y) && std::isnan(r.z) && std::isnan(r.xdot) &&
         std::isnan(r.ydot) && std::isnan(r.zdot);
}

inline bool AtCentreAtRest(const ZvSatelliteData& r) {
  return r.x == 0 && r.y == 0 && r.z == 0 && r.xdot == 0 && r.ydot == 0 && r.zdot == 0;
}

}  // namespace tletrack::testing_support
