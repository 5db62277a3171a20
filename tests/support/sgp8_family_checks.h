// Checks the SGP8 and SDP8 tests share, on top of the tracker tests' sets.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack::testing_support {

// 88888 (near-earth) or 11801 (deep-space) of the fixture file.
inline ZvSatelliteData ReferenceById(int sat_id) {
  return SetById(TLETRACK_TEST_DATA "/reference.tle", sat_id);
}

inline bool AllFinite(const ZvSatelliteData& sat) {
  return std::isfinite(sat.x) && std::isfinite(sat.y) && std::isfinite(sat.z) &&
         std::isfinite(sat.xdot) && std::isfinite(sat.ydot) && std::isfinite(sat.zdot);
}

// The model's outputs at one time, to compare against a table row.
struct StateRow {
  double tsince, x, y, z, xdot, ydot, zdot;
};

inline void ExpectState(const ZvSatelliteData& p, const StateRow& row, double km, double km_s) {
  EXPECT_NEAR(p.x, row.x, km) << row.tsince;
  EXPECT_NEAR(p.y, row.y, km) << row.tsince;
  EXPECT_NEAR(p.z, row.z, km) << row.tsince;
  EXPECT_NEAR(p.xdot, row.xdot, km_s) << row.tsince;
  EXPECT_NEAR(p.ydot, row.ydot, km_s) << row.tsince;
  EXPECT_NEAR(p.zdot, row.zdot, km_s) << row.tsince;
}

// Velocity against the central difference of the position over +-h minutes.
inline void ExpectVelocityIsRateOfPosition(const ZvSatelliteData& sat,
                                           void (*model)(ZvSatelliteData*), double tsince,
                                           double km_s) {
  const double h = 1e-3;
  const ZvSatelliteData p = At(sat, tsince, model);
  const ZvSatelliteData lo = At(sat, tsince - h, model);
  const ZvSatelliteData hi = At(sat, tsince + h, model);
  EXPECT_NEAR(p.xdot, (hi.x - lo.x) / (120 * h), km_s) << tsince;
  EXPECT_NEAR(p.ydot, (hi.y - lo.y) / (120 * h), km_s) << tsince;
  EXPECT_NEAR(p.zdot, (hi.z - lo.z) / (120 * h), km_s) << tsince;
}

// Every catalogue set the element parser gives the code selected evaluates
// at its epoch to a finite position above the surface.
inline void ExpectCatalogAboveSurfaceAtEpoch(int selected, void (*model)(ZvSatelliteData*),
                                             int at_least) {
  int evaluated = 0;
  for (const ZvSatelliteData& sat : LoadParsed(TLETRACK_CATALOG)) {
    if (sat.tracker != selected) continue;
    const ZvSatelliteData p = At(sat, 0, model);
    ++evaluated;
    ASSERT_TRUE(AllFinite(p)) << sat.sat_id;
    EXPECT_GT(Radius(p), kEarthRadiusKm) << sat.sat_id;
  }
  EXPECT_GE(evaluated, at_least);
}

}  // namespace tletrack::testing_support
