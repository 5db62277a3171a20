// Element sets and helpers shared by the deep-space and SDP4 tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "propagation/deep_space.h"
#include "propagation/sgp4_terms.h"
#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack::deep_testing {

using testing_support::AllNaN;
using testing_support::AtCentreAtRest;
using testing_support::kDegree;
using testing_support::kRevPerDay;
using testing_support::Radius;
using testing_support::ReferenceSet;
using testing_support::SameState;
using testing_support::Speed;

using testing_support::kEarthRadiusKm;
using testing_support::LoadParsed;

inline ZvSatelliteData CatalogSet(int sat_id) {
  return testing_support::SetById(TLETRACK_CATALOG, sat_id);
}

// Catalogue sets picked for their orbits (January 2018).
constexpr int kGoes16 = 41866;       // geostationary, i = 0.0069 deg: 24-hour resonance
constexpr int kMetsat1 = 27525;      // geostationary, i = 6.7 deg: Lyddane form
constexpr int kMolniya1_53 = 13070;  // e = 0.735: 12-hour resonance
constexpr int kGpsBiir10 = 28129;    // 12 hours but e = 0.0074: no resonance
constexpr int kRbspB = 38753;        // 2.65 rev/day, i = 9.9 deg: Lyddane, no resonance
constexpr int kMolniya3_10 = 11057;  // perigee 138 km: adjusted density function

// A deep-space record with the given mean elements (degrees, rev/day).
inline ZvSatelliteData Elements(double incl_deg, double node_deg, double eo, double argp_deg,
                                double mean_anomaly_deg, double revs_per_day) {
  testing_support::Elements e;
  e.inclination_deg = incl_deg;
  e.node_deg = node_deg;
  e.eccentricity = eo;
  e.perigee_deg = argp_deg;
  e.mean_anomaly_deg = mean_anomaly_deg;
  e.revs_per_day = revs_per_day;
  e.bstar = 0;
  ZvSatelliteData k = testing_support::RecordOf(e);
  k.tracker = kTrackerSdp4;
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
  return testing_support::At(sat, tsince, sdp4);
}

inline bool AllFinite(const ZvSatelliteData& sat) {
  return std::isfinite(sat.x) && std::isfinite(sat.y) && std::isfinite(sat.z) &&
         std::isfinite(sat.xdot) && std::isfinite(sat.ydot) && std::isfinite(sat.zdot);
}

}  // namespace tletrack::deep_testing
