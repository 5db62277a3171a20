// The model time of a clock time: what the propagation entry hands a
// tracker, computed in one place for the record entry and prepared orbits.
#pragma once

#include <cstdint>

#include "tletrack.h"

namespace tletrack::model {

// The epoch of a record: its day count since 1950 January 0.0, or known =
// false when the epoch year is one no calendar holds.
struct EpochDay {
  bool known;
  double kepspds50;
};
EpochDay EpochDayOf(const ZvSatelliteData& elements);

// Minutes from the epoch to TimeT; NaN for an unknown epoch.
double MinutesSince(const EpochDay& epoch, std::int64_t TimeT);

// DeltaT, NowDay and ds50 of a record stamped with TimeT, as the entry
// leaves them before the tracker runs.
void StampModelTime(const EpochDay& epoch, ZvSatelliteData* Keps);

}  // namespace tletrack::model
