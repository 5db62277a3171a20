// Element sets and helpers shared by the deep-space and SDP4 tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "propagation/deep_space.h"
#include "propagation/sgp4_terms.h"
#include "tletrack.h"

namespace tletrack::deep_testing {

constexpr double kDegrees = 0.017453292519943295;
constexpr double kRevsPerDay = 6.283185307179586 / 1440;  // to rad/min
constexpr double kEarthRadiusKm = 6378.135;

inline std::vector<ZvSatelliteData> LoadParsed(const std::string& path) {
  std::vector<ZvSatelliteData> sats;
  std::string reason;
  EXPECT_TRUE(LoadElementFile(path, &sats, &reason)) << reason;
  for (ZvSatelliteData& sat : sats) KepParser(&sat);
  return sats;
}

inline ZvSatelliteData SetById(const std::string& path, int sat_id) {
  for (const ZvSatelliteData& sat : LoadParsed(path)) {
    if (sat.sat_id == sat_id) return sat;
  }
  ADD_FAILURE() << "no set " << sat_id << " in " << path;
  return ZvSatelliteData{};
}

// Catalogue sets picked for their orbits (January 2018).
constexpr int kGoes16 = 41866;       // geostationary, i = 0.0069 deg: 24-hour resonance
constexpr int kMetsat1 = 27525;      // geostationary, i = 6.7 deg: Lyddane form
constexpr int kMolniya1_53 = 13070;  // e = 0.735: 12-hour resonance
constexpr int kGpsBiir10 = 28129;    // 12 hours but e = 0.0074: no resonance
constexpr int kRbspB = 38753;        // 2.65 rev/day, i = 9.9 deg: Lyddane, no resonance
constexpr int kMolniya3_10 = 11057;  // perigee 138 km: adjusted density function

inline ZvSatelliteData CatalogSet(int sat_id) { return SetById(TLETRACK_CATALOG, sat_id); }

// A record with the given mean elements (degrees, rev/day) and epoch.
inline ZvSatelliteData Elements(double incl_deg, double node_deg, double eo, double argp_deg,
                                double mean_anomaly_deg, double revs_per_day, double bstar,
                                double year = 118.0, double day = 15.5) {
  ZvSatelliteData k{};
  k.sat_id = 99999;
  k.tracker = kTrackerSdp4;
  k.xincl = incl_deg * kDegrees;
  k.xnodeo = node_deg * kDegrees;
  k.eo = eo;
  k.omegao = argp_deg * kDegrees;
  k.xmo = mean_anomaly_deg * kDegrees;
  k.xno = revs_per_day * kRevsPerDay;
  k.bstar = bstar;
  k.year = year;
  k.KepDay = day;
  return k;
}

// dpinit with the epoch quantities sdp4 hands it; xnodp overrides the
// recovered mean motion when given (to sit exactly on a band edge).
inline void Init(deep::DeepSpaceState* state, ZvSatelliteData* k, double xnodp = 0) {
  const model::EpochTerms epoch = model::EpochTermsOf(*k);
  const model::MeanMotionRecovery& m = epoch.recovery;
  deep::dpinit(state, m.eosq, epoch.shape.sinio, epoch.shape.cosio, m.betao, m.aodp, m.theta2,
               std::sin(k->omegao), std::cos(k->omegao), m.betao2, epoch.rates.xmdot,
               epoch.rates.omgdot, epoch.rates.xnodot, xnodp != 0 ? xnodp : m.xnodp, k);
}

// The mean elements dpsec works on, in and out.
struct MeanElements {
  double xll, omgasm, xnodes, em, xinc, xn;
};

inline MeanElements Secular(deep::DeepSpaceState* state, const ZvSatelliteData& k, double t) {
  MeanElements e{k.xmo, k.omegao, k.xnodeo, 0, 0, state->xnq};
  deep::dpsec(state, &e.xll, &e.omgasm, &e.xnodes, &e.em, &e.xinc, &e.xn, t);
  return e;
}

inline ZvSatelliteData Sdp4At(ZvSatelliteData sat, double tsince) {
  sat.DeltaT = tsince;
  sdp4(&sat);
  return sat;
}

inline double Radius(const ZvSatelliteData& sat) {
  return std::sqrt(sat.x * sat.x + sat.y * sat.y + sat.z * sat.z);
}

inline bool AllFinite(const ZvSatelliteData& sat) {
  return std::isfinite(sat.x) && std::isfinite(sat.y) && std::isfinite(sat.z) &&
         std::isfinite(sat.xdot) && std::isfinite(sat.ydot) && std::isfinite(sat.zdot);
}

inline bool AllNan(const ZvSatelliteData& sat) {
  return std::isnan(sat.x) && std::isnan(sat.y) && std::isnan(sat.z) && std::isnan(sat.xdot) &&
         std::isnan(sat.ydot) && std::isnan(sat.zdot);
}

// Bit for bit: the six outputs of two evaluations.
inline bool SameOutputs(const ZvSatelliteData& a, const ZvSatelliteData& b) {
  const double va[] = {a.x, a.y, a.z, a.xdot, a.ydot, a.zdot};
  const double vb[] = {b.x, b.y, b.z, b.xdot, b.ydot, b.zdot};
  return std::memcmp(va, vb, sizeof va) == 0;
}

}  // namespace tletrack::deep_testing
