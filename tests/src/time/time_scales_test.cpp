#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tletrack.h"

namespace tletrack {
namespace {

struct Thetag {
  double now, epoch, epoch_angle, angle;
};

Thetag Evaluate(std::int64_t time, int jy, double d) {
  Thetag t{};
  t.angle = thetag(time, jy, d, &t.now, &t.epoch, &t.epoch_angle);
  return t;
}

TEST(JD, CountsFromTheClockOrigin) {
  EXPECT_EQ(JD(0), 2440587.5);
  EXPECT_EQ(JD(86400), 2440588.5);
  EXPECT_EQ(JD(-631238400), 2433281.5);  // 1950 January 0.0
  EXPECT_EQ(JD(4102444800), 2488069.5);  // 2100-01-01, beyond the 32-bit clock
}

TEST(Thetag, GivesDayCountsSince1950) {
  EXPECT_EQ(Evaluate(0, 0, 0.0).now, 7306.0);
  EXPECT_EQ(Evaluate(-631238400, 0, 0.0).now, 0.0);
  struct Case {
    int jy;  // years since 1900
    double d;
    double ds50;
  };
  const Case cases[] = {
      {70, 1.0, 7306.0},     {95, 1.5, 16437.5},
      {57, 1.0, 2558.0},     {105, 1.0, 20090.0},  // element year 05 is 2005, not 1985
      {118, 1.0, 24838.0},   {100, 1.0, 18263.0},
      {156, 366.0, 39082.0}, {80, 230.29629788, 11187.29629788},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Evaluate(0, c.jy, c.d).epoch, c.ds50, 1e-9) << c.jy << " " << c.d;
  }
}

TEST(Thetag, GivesTheSiderealAngle) {
  EXPECT_NEAR(Evaluate(0, 0, 0.0).angle, 1.7493, 0.00005);
  EXPECT_NEAR(Evaluate(788918400, 0, 0.0).angle, 1.7484, 0.00005);
  // 2026-12-22 00:00 UTC, against the IAU 1982 expression of mean sidereal
  // time (1.5806692 rad): the older polynomial stays within 2e-5 rad.
  EXPECT_NEAR(Evaluate(1797897600, 0, 0.0).angle, 1.5806692, 2e-5);
}

TEST(Thetag, EpochAngleEqualsTheAngleAtTheEpochAndIgnoresTheClock) {
  const Thetag at_zero = Evaluate(0, 118, 10.25);
  const auto epoch_clock = static_cast<std::int64_t>((at_zero.epoch - 7306.0) * 86400.0);
  const Thetag at_epoch = Evaluate(epoch_clock, 118, 10.25);
  EXPECT_NEAR(at_epoch.epoch_angle, at_epoch.angle, 1e-9);
  EXPECT_EQ(at_zero.epoch_angle, at_epoch.epoch_angle);
  EXPECT_EQ(Evaluate(123456789, 118, 10.25).epoch_angle, at_zero.epoch_angle);
}

TEST(Thetag, AnglesBeforeTheClockOriginPointTheSameWay) {
  const double angle = Evaluate(-86400 * 365, 0, 0.0).angle;
  EXPECT_LE(angle, 0.0);
  EXPECT_GT(angle, -2 * M_PI);
  // One sidereal day earlier than 0 the Earth stands nearly as at 0.
  const double earlier = Evaluate(-86164, 0, 0.0).angle;
  EXPECT_NEAR(std::remainder(earlier - Evaluate(0, 0, 0.0).angle, 2 * M_PI), 0.0, 1e-3);
}

}  // namespace
}  // namespace tletrack
