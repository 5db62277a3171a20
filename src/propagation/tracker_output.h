// How a tracker writes its result: the osculating state turned into inertial
// position and velocity, or, when it has no position to give, one of two
// marks. Invalid: the element set lies outside every model's domain
// (all six outputs NaN). Decayed: the model has run out at the requested
// time (the Earth's centre at rest, which lies under the surface).
#pragma once

#include "tletrack.h"

namespace tletrack::model {

// DeltaT and the orbit's elements finite, 0 <= eo < 1, xno > 0.
bool OrbitInDomain(const ZvSatelliteData& elements);
// The same without DeltaT: what a prepared orbit checks once.
bool OrbitElementsInDomain(const ZvSatelliteData& elements);

// Whether x..zdot are all finite.
bool OutputsFinite(const ZvSatelliteData& SatStat);

// Position and velocity from the osculating radius rk (earth radii), argument
// of latitude uk, node xnodek and inclination xinck (radians), and the radial
// and transverse rates rdotk, rfdotk (earth radii per minute); writes x..zdot
// in km and km/s, or the invalid mark if anything overflowed.
void WriteOrientedState(double rk, double uk, double xnodek, double xinck, double rdotk,
                        double rfdotk, ZvSatelliteData* SatStat);

// The same from the unit vectors along the radius (u) and across it in the
// orbit plane (v), with the radial and transverse rates; for models that
// build the vectors their own way. A radius r under 1 earth radius writes the
// decayed mark.
struct UnitVector {
  double x, y, z;
};
void WriteScaledState(double r, double rdot, double rvdot, const UnitVector& u,
                      const UnitVector& v, ZvSatelliteData* SatStat);

// Whether the mean orbit's perigee, a(1 - e) in earth radii, has sunk into
// the Earth: from then on the object has come down, whatever the short-period
// terms would still add.
bool MeanPerigeeUnderSurface(double a, double e);

void WriteInvalid(ZvSatelliteData* SatStat);
void WriteDecayed(ZvSatelliteData* SatStat);

}  // namespace tletrack::model
