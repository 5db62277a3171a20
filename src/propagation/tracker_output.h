// How a tracker writes its result: the osculating state turned into inertial
// position and velocity, or, when it has no position to give, one of two
// marks. Invalid: the element set lies outside every model's domain
// (all six outputs NaN). Decayed: the model has run out at the requested
// time (the Earth's centre at rest, which lies under the surface).
#pragma once

#include "tletrack.h"

namespace tletrack::model {

// DeltaT and the orbit's elements finite, 0 <= eo < 1, xno > 0,
// |DeltaT| <= kLongestTsinceMinutes and an epoch on the calendar.
bool OrbitInDomain(const ZvSatelliteData& elements);
// The same without DeltaT: what a prepared orbit checks once.
bool OrbitElementsInDomain(const ZvSatelliteData& elements);
// The DeltaT half: finite and |tsince| <= kLongestTsinceMinutes.
bool TsinceInDomain(double tsince);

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
// decayed mark, one beyond kFarthestStateKm the invalid one.
struct UnitVector {
  double x, y, z;
};
void WriteScaledState(double r, double rdot, double rvdot, const UnitVector& u,
                      const UnitVector& v, ZvSatelliteData* SatStat);

// Whether the mean orbit (semi-major axis a in earth radii, eccentricity e)
// has left the model's reach: a below 0.95 earth radii or e below -0.001.
bool MeanOrbitRunOut(double a, double e);

// The mean semi-major axis (earth radii) and eccentricity a tracker reached
// at the requested time, before the periodic terms; NaN where it stopped
// earlier. The decay search judges the mean perigee a(1 - |e|) by them.
struct MeanOrbit {
  double a, e;
};
MeanOrbit NoMeanOrbit();

void WriteInvalid(ZvSatelliteData* SatStat);
void WriteDecayed(ZvSatelliteData* SatStat);

}  // namespace tletrack::model
