// Placeholders for the models of other branches, filled in when the model
// lands: until then they give no position.
#include <limits>

#include "tletrack.h"

namespace tletrack {

namespace {
void NoModelYet(ZvSatelliteData* SatStat) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SatStat->x = SatStat->y = SatStat->z = nan;
  SatStat->xdot = SatStat->ydot = SatStat->zdot = nan;
}
}  // namespace

void sol(ZvSatelliteData* Keps) { NoModelYet(Keps); }
void luna(ZvSatelliteData* Keps) { NoModelYet(Keps); }

}  // namespace tletrack
