#include <cmath>
#include <limits>

#include "tletrack.h"

namespace tletrack {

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
}  // namespace

void Viewpoint(ZvSatelliteData* Keps) {
  if (Keps->sat_id == kSunId) {
    sol(Keps);
    return;
  }
  if (Keps->sat_id == kMoonId) {
    luna(Keps);
    return;
  }

  Keps->DeltaT = static_cast<double>(Keps->TimeT) / 24 / 60 / 60 + kDs50OfClockZero;
  int jy = 0;
  if (EpochYear(*Keps, &jy)) {
    // Days from 1950 January 0.0 to the epoch year's start, to within one:
    // the shortfall falls on the years that are multiples of 4.
    const int days_to_year = static_cast<int>((Keps->year - 50.0) * 365.25 + 0.501);
    Keps->NowDay = Keps->DeltaT - days_to_year;

    double nowpds50 = 0, kepspds50 = 0, kepsthetag = 0;
    thetag(0, jy, Keps->KepDay, &nowpds50, &kepspds50, &kepsthetag);
    Keps->DeltaT = Keps->DeltaT - kepspds50;
  } else {
    Keps->NowDay = std::numeric_limits<double>::quiet_NaN();
    Keps->DeltaT = std::numeric_limits<double>::quiet_NaN();
  }

  double nowpds50 = 0, kepspds50 = 0, kepsthetag = 0;
  thetag(Keps->TimeT, 0, 0.0, &nowpds50, &kepspds50, &kepsthetag);
  Keps->ds50 = nowpds50;
  Keps->DeltaT = Keps->DeltaT * kMinutesPerDay;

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
