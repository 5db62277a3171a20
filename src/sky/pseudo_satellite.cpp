#include "sky/pseudo_satellite.h"
#include "time/calendar.h"
#include "time/time_scales.h"

#include <cstdio>

namespace tletrack::sky {

namespace {
using calendar::kDaysPerCentury;
using calendar::kJd1900Jan05;
using calendar::kSecondsPerDay;
constexpr char kNoElements[] = " Keplerian data not used";
}  // namespace

double CenturiesSince1900(std::int64_t TimeT) {
  return (JD(TimeT) - kJd1900Jan05) / kDaysPerCentury;
}

UtcDay UtcDayOf(std::int64_t TimeT) {
  const calendar::Civil civil = calendar::CivilOf(TimeT);
  const std::int64_t seconds = (civil.hour * 60 + civil.minute) * 60 + civil.second;
  UtcDay result{};
  result.years_since_1900 = civil.year - 1900;
  result.day_of_year = civil.day_of_year;
  result.day_fraction = static_cast<double>(seconds) / static_cast<double>(kSecondsPerDay);
  return result;
}

void StampPseudoSatellite(ZvSatelliteData* Keps, const char* name) {
  std::snprintf(Keps->name, sizeof Keps->name, "%s", name);
  std::snprintf(Keps->text[0], sizeof Keps->text[0], "%s", kNoElements);
  std::snprintf(Keps->text[1], sizeof Keps->text[1], "%s", kNoElements);
  const UtcDay day = UtcDayOf(Keps->TimeT);
  Keps->year = static_cast<double>(day.years_since_1900);
  Keps->NowDay = day.day_of_year + day.day_fraction;
}

}  // namespace tletrack::sky
