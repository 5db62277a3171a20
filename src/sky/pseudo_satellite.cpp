#include "sky/pseudo_satellite.h"
#include "time/time_scales.h"

#include <cstdio>

namespace tletrack::sky {

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr char kNoElements[] = " Keplerian data not used";
constexpr double kJd1900Jan05 = 2415020.0;
constexpr double kDaysPerCentury = 36525.0;

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

double CenturiesSince1900(std::int64_t TimeT) {
  return (JD(TimeT) - kJd1900Jan05) / kDaysPerCentury;
}

UtcDay UtcDayOf(std::int64_t TimeT) {
  // Floored division: a moment before 1970 still falls in its own day with
  // a fraction in [0, 1), where the truncating remainder would go negative.
  std::int64_t days = TimeT / kSecondsPerDay;
  std::int64_t seconds = TimeT % kSecondsPerDay;
  if (seconds < 0) {
    seconds += kSecondsPerDay;
    --days;
  }

  // Years of 400 counted from 1 March 0000, so that the leap day ends a year.
  const std::int64_t from_march_0000 = days + 719468;
  const std::int64_t era =
      (from_march_0000 >= 0 ? from_march_0000 : from_march_0000 - 146096) / 146097;
  const std::int64_t day_of_era = from_march_0000 - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_from_march =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  std::int64_t year = era * 400 + year_of_era;

  // 306 days from 1 March to 1 January.
  std::int64_t day_of_year = 0;
  if (day_from_march >= 306) {
    ++year;
    day_of_year = day_from_march - 306;
  } else {
    day_of_year = day_from_march + 59 + (IsLeapYear(year) ? 1 : 0);
  }

  UtcDay result{};
  result.years_since_1900 = year - 1900;
  result.day_of_year = static_cast<int>(day_of_year);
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
