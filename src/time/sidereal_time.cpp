#include <cmath>

#include "constants/model_constants.h"
#include "time/calendar.h"
#include "time/sidereal_angle.h"
#include "time/time_scales.h"
#include "tletrack.h"

namespace tletrack {

namespace {
using calendar::kDaysPerCentury;
using calendar::kDs50OfClockZero;
using calendar::kJd1900Jan05;
constexpr double kDs50Of1970Jan0 = 7305.0;
constexpr double kDaysPerYear = 365.0;
constexpr double kThetaAtOrigin = 0.276919398;    // revolutions
constexpr double kThetaPerCentury = 100.0021359;  // revolutions
constexpr double kThetaQuadratic = 1.075e-6;      // revolutions per century^2
using model::kTwoPi;

// fmod(revolutions, 1.0), exactly and with its sign: the fraction of a double
// is representable, so the difference is exact. The sidereal angle is taken
// at every look of a search, and fmod's bitwise loop costs as much as a sine.
double FractionOfTurn(double revolutions) {
  return std::copysign(revolutions - std::trunc(revolutions), revolutions);
}

double SiderealRevolutions(double centuries) {
  return kThetaAtOrigin + kThetaPerCentury * centuries + kThetaQuadratic * centuries * centuries;
}
}  // namespace

bool EpochOnCalendar(double year, double KepDay) {
  constexpr double kFirstYear = -1900, kLastYear = 9999 - 1900;  // years 0 ... 9999
  constexpr double kDaysOfTheLongestYear = 367;
  return year >= kFirstYear && year <= kLastYear && KepDay >= 0 && KepDay < kDaysOfTheLongestYear;
}

// jy counts years since 1900 (57 ... 156 for the element window 1957-2056);
// the leap-day count below is exact for 1901-2099.
double thetag(std::int64_t TimeT, int jy, double d, double* nowpds50, double* kepspds50,
              double* kepsthetag) {
  *nowpds50 = static_cast<double>(TimeT) / 24 / 60 / 60 + kDs50OfClockZero;
  const auto angle_at_clock = [TimeT] { return GreenwichSiderealAngle(TimeT); };

  int n = (jy - 69) / 4;
  if (jy < 70) n = (jy - 72) / 4;
  *kepspds50 = ((jy - 70) * kDaysPerYear + kDs50Of1970Jan0 + n) + d;

  // The epoch as whole clock seconds plus a fraction keeps the full
  // precision of the day fraction in the Julian date.
  const double epoch_seconds = (*kepspds50 - kDs50OfClockZero) * 24 * 60 * 60;
  // Beyond the range of whole seconds (an epoch day no calendar holds) the
  // epoch has no sidereal angle; the clock side below is still computed.
  constexpr double kWholeSecondsLimit = 9.0e18;
  if (!(std::fabs(epoch_seconds) < kWholeSecondsLimit)) {
    *kepspds50 = *kepsthetag = std::nan("");
    return angle_at_clock();
  }
  const auto whole = static_cast<std::int64_t>(epoch_seconds);
  const double fraction = epoch_seconds - static_cast<double>(whole);
  const double te = (JD(whole) + fraction / 24 / 60 / 60 - kJd1900Jan05) / kDaysPerCentury;
  double theta_epoch = SiderealRevolutions(te);
  theta_epoch += (static_cast<double>(whole) + fraction) / 24 / 60 / 60;
  *kepsthetag = kTwoPi * FractionOfTurn(theta_epoch);
  return angle_at_clock();
}

double GreenwichSiderealAngle(std::int64_t TimeT) {
  const double t = (JD(TimeT) - kJd1900Jan05) / kDaysPerCentury;
  double theta = SiderealRevolutions(t);
  theta += static_cast<double>(TimeT) / 24 / 60 / 60;
  return kTwoPi * FractionOfTurn(theta);
}

}  // namespace tletrack
