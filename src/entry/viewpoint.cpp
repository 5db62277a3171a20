/*
 * Evaluates a record in place: the Sun and the Moon go to their own routines, while a satellite
 * needs its model time stamped before its tracker runs.
 */
#include "entry/entry.h"
#include "propagation/trackers.h"
#include "sky/sky.h"
#include "tletrack.h"

namespace tletrack {

void Viewpoint(ZvSatelliteData* Keps) {
  if (Keps->sat_id == kSunId) {
    sol(Keps);
    return;
  }
  if (Keps->sat_id == kMoonId) {
    luna(Keps);
    return;
  }
  model::StampModelTime(model::EpochDayOf(*Keps), Keps);
  RunTracker(Keps);
}

void RunTracker(ZvSatelliteData* SatStat) {
  switch (SatStat->tracker) {
    case kTrackerSgp: sgp(SatStat); break;
    case kTrackerSgp4: sgp4(SatStat); break;
    case kTrackerSdp4: sdp4(SatStat); break;
    case kTrackerSgp8: sgp8(SatStat); break;
    case kTrackerSdp8: sdp8(SatStat); break;
    default: break;  // no model: the position stays as it was
  }
  // Also reached without a model, so globe then works from the position already held.
  SatStat->iflag = 0;
  globe(SatStat);
}

}  // namespace tletrack
