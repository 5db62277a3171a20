#include "output/doppler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tletrack::cli {
namespace {

struct Shift {
  double frequency;    // Hz
  double range_rate;   // km/s
  long long downlink;  // heard, whole Hz (worked by hand in exact fractions)
  long long uplink;    // to transmit, whole Hz
};

TEST(DopplerTest, ShiftsDownlinkDownAndUplinkUpWhileReceding) {
  const Shift cases[] = {
      {145800000, 7.0, 145796596, 145803404},   // receding low orbit, 2 m
      {437800000, -5.5, 437808032, 437791968},  // approaching, 70 cm
      {145990000, -7.5, 145993652, 145986348},
      {10489550000, 0.0003, 10489549990, 10489550010},  // geostationary, 3 cm
      {2400000000, 0.0, 2400000000, 2400000000},        // no motion, no shift
  };
  for (const Shift& c : cases) {
    EXPECT_EQ(WholeHertz(ReceivedDownlink(c.frequency, c.range_rate)), c.downlink)
        << c.frequency << " at " << c.range_rate;
    EXPECT_EQ(WholeHertz(UplinkToTransmit(c.frequency, c.range_rate)), c.uplink)
        << c.frequency << " at " << c.range_rate;
  }
}

TEST(DopplerTest, AShiftAtTheSpeedOfLightTakesTheWholeFrequency) {
  EXPECT_DOUBLE_EQ(ReceivedDownlink(1e9, kSpeedOfLight), 0.0);
  EXPECT_DOUBLE_EQ(UplinkToTransmit(1e9, kSpeedOfLight), 2e9);
}

TEST(DopplerTest, WholeHertzRoundsToTheNearestAndRefusesWhatIsNotANumber) {
  EXPECT_EQ(WholeHertz(145800000.5), 145800001);
  EXPECT_EQ(WholeHertz(145800000.49), 145800000);
  EXPECT_FALSE(WholeHertz(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(WholeHertz(std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace tletrack::cli
