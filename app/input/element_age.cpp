#include "input/element_age.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "options/time_text.h"

namespace tletrack::cli {

double ElementAgeDays(const ZvSatelliteData& record, double seconds) {
  if (record.sat_id < 0 || !EpochOnCalendar(record.year, record.KepDay)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // Both as days since 1950: the clock's zero and the epoch.
  double clock_zero = 0, epoch = 0, theta = 0;
  thetag(0, static_cast<int>(record.year), record.KepDay, &clock_zero, &epoch, &theta);
  return seconds / 86400.0 - (epoch - clock_zero);
}

bool IsStale(double age_days, double max_age_days) {
  return max_age_days > 0 && std::isfinite(age_days) && std::fabs(age_days) > max_age_days;
}

std::string StaleElementsMessage(const std::vector<ZvSatelliteData>& records, double seconds,
                                 double max_age_days) {
  std::size_t count = 0;
  const ZvSatelliteData* oldest = nullptr;
  double oldest_days = 0;
  for (const ZvSatelliteData& record : records) {
    const double age = ElementAgeDays(record, seconds);
    if (!IsStale(age, max_age_days)) continue;
    ++count;
    if (oldest == nullptr || std::fabs(age) > oldest_days) {
      oldest = &record;
      oldest_days = std::fabs(age);
    }
  }
  if (count == 0) return {};
  const std::string date = IsoTime(ClampedClockSeconds(seconds)).substr(0, 10);
  // Whole days say enough from a hundred on; below, the tenth tells a set
  // just past a short limit from one at it.
  char text[320];
  std::snprintf(text, sizeof text,
                "%zu element set%s more than %g days from %s (oldest: %d, %.*f days); positions "
                "drift by kilometres a day",
                count, count == 1 ? " is" : "s are", max_age_days, date.c_str(), oldest->sat_id,
                oldest_days >= 100 ? 0 : 1, oldest_days);
  return text;
}

void WarnOfStaleElements(const std::vector<ZvSatelliteData>& records, double seconds,
                         double max_age_days) {
  const std::string message = StaleElementsMessage(records, seconds, max_age_days);
  if (!message.empty()) std::fprintf(stderr, "tletrack: %s\n", message.c_str());
}

}  // namespace tletrack::cli
