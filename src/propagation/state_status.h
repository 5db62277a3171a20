// The status StatusOf gives a record that globe has derived from this
// position and velocity, found without globe's geodetic iteration wherever
// the height cannot be at or under the ellipsoid.
#pragma once

#include "tletrack.h"

namespace tletrack::model {

EvaluationStatus StatusOfState(double x, double y, double z, double xdot, double ydot, double zdot);

}  // namespace tletrack::model
