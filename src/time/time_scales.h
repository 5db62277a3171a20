// What the other modules of the library use of the time scales: Julian
// dates, thetag's day counts and sidereal angles, and whether an epoch lies
// on the calendar (see tletrack.h and sidereal_angle.h).
#pragma once

#include <cstdint>

#include "time/sidereal_angle.h"
#include "tletrack.h"

namespace tletrack {

double JD(std::int64_t b);
double thetag(std::int64_t TimeT, int jy, double d, double* nowpds50, double* kepspds50,
              double* kepsthetag);
bool EpochOnCalendar(double year, double KepDay);

}  // namespace tletrack
