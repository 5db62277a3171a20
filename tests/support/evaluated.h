// A stored record evaluated the record way, through Viewpoint on a copy:
// the path the prepared orbits must agree with, for the tests to compare.
#pragma once

#include <cstdint>

#include "tletrack.h"

namespace tletrack::testing_support {

inline ZvSatelliteData ViewpointAt(const ZvSatelliteData& stored, std::int64_t clock_time) {
  ZvSatelliteData copy = stored;
  copy.TimeT = clock_time;
  copy.iflag = 1;
  Viewpoint(&copy);
  return copy;
}

}  // namespace tletrack::testing_support
