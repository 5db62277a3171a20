#include <cmath>
#include <limits>

#include "propagation/model_time.h"
#include "tletrack.h"

namespace tletrack {

namespace model {

namespace {
constexpr double kDs50OfClockZero = 7306.0;
constexpr double kMinutesPerDay = 1440.0;

// The epoch year for thetag; an epoch no calendar holds leaves the model
// time undefined, which the tracker then reports as invalid.
bool EpochYear(const ZvSatelliteData& record, int* jy) {
  if (!EpochOnCalendar(record.year, record.KepDay)) return false;
  *jy = static_cast<int>(std::trunc(record.year));
  return true;
}

double DaysSince1950(std::int64_t TimeT) {
  return static_cast<double>(TimeT) / 24 / 60 / 60 + kDs50OfClockZero;
}
}  // namespace

EpochDay EpochDayOf(const ZvSatelliteData& elements) {
  int jy = 0;
  if (!EpochYear(elements, &jy)) return {false, 0.0};
  double nowpds50 = 0, kepspds50 = 0, kepsthetag = 0;
  thetag(0, jy, elements.KepDay, &nowpds50, &kepspds50, &kepsthetag);
  return {true, kepspds50};
}

double MinutesSince(const EpochDay& epoch, std::int64_t TimeT) {
  if (!epoch.known) return std::numeric_limits<double>::quiet_NaN();
  double DeltaT = DaysSince1950(TimeT);
  DeltaT = DeltaT - epoch.kepspds50;
  return DeltaT * kMinutesPerDay;
}

void StampModelTime(const EpochDay& epoch, ZvSatelliteData* Keps) {
  if (epoch.known) {
    // Days from 1950 January 0.0 to the epoch year's start, to within one:
    // the shortfall falls on the years that are multiples of 4.
    const int days_to_year = static_cast<int>((Keps->year - 50.0) * 365.25 + 0.501);
    Keps->NowDay = DaysSince1950(Keps->TimeT) - days_to_year;
  } else {
    Keps->NowDay = std::numeric_limits<double>::quiet_NaN();
  }
  Keps->DeltaT = MinutesSince(epoch, Keps->TimeT);

  // thetag's clock-side day count, without the angles it would compute too.
  Keps->ds50 = DaysSince1950(Keps->TimeT);
}

}  // namespace model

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
  SatStat->iflag = 0;
  globe(SatStat);
}

}  // namespace tletrack
