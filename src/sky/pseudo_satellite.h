// What the Sun and the Moon write into their record besides the position.
#pragma once

#include <cstdint>

#include "tletrack.h"

namespace tletrack::sky {

// Julian centuries from 1900 January 0.5 (JD 2415020.0), the time of the
// solar and lunar series; universal time taken as ephemeris time.
double CenturiesSince1900(std::int64_t TimeT);

// The UTC year and day of a clock time, as a calendar breakdown gives them.
struct UtcDay {
  std::int64_t years_since_1900;
  int day_of_year;      // 0 for 1 January
  double day_fraction;  // [0, 1), also before 1970
};
UtcDay UtcDayOf(std::int64_t TimeT);

// Writes name, both text lines, year and NowDay for the record's TimeT.
void StampPseudoSatellite(ZvSatelliteData* Keps, const char* name);

}  // namespace tletrack::sky
