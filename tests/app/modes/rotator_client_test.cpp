#include "modes/rotator_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tletrack::cli {
namespace {

TEST(RotatorClientTest, ReadsTheRangeFromTheCapabilities) {
  const RotatorRange range =
      RangeFromCaps({"Caps dump for model:\t1", "Min Azimuth:\t\t-180.00", "Max Azimuth:\t\t540.00",
                     "Min Elevation:\t\t0.00", "Max Elevation:\t\t180.00", "Has Init:\t\tY"});
  EXPECT_EQ(range.min_azimuth, -180.0);
  EXPECT_EQ(range.max_azimuth, 540.0);
  EXPECT_EQ(range.min_elevation, 0.0);
  EXPECT_EQ(range.max_elevation, 180.0);
}

TEST(RotatorClientTest, CapabilitiesWithoutAUsableRangeGiveTheDefault) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"Min Azimuth:\t\tnone", "Max Azimuth:\t\t"},
      {"Min Azimuth:\t\t90.00", "Max Azimuth:\t\t90.00"},  // cannot turn
      {"Min Elevation:\t\t45.00", "Max Elevation:\t\t10.00"},
  };
  for (const auto& lines : cases) {
    const RotatorRange range = RangeFromCaps(lines);
    EXPECT_EQ(range.min_azimuth, 0.0);
    EXPECT_EQ(range.max_azimuth, 360.0);
    EXPECT_EQ(range.min_elevation, 0.0);
    EXPECT_EQ(range.max_elevation, 90.0);
  }
}

struct Wrap {
  const char* what;
  PassSweep pass;
  RotatorRange range;
  double from;
  double wrap;
};

TEST(RotatorClientTest, ChoosesTheTurnThatKeepsThePassInRange) {
  const RotatorRange wide{-180, 540, 0, 90};
  const RotatorRange plain{0, 360, 0, 90};
  const RotatorRange overlap{0, 450, 0, 90};
  const Wrap cases[] = {
      // 300 through north to 60 runs on as 300 to 420.
      {"crossing north, antenna at north", {300, 300, 420}, wide, 0, -360},
      {"crossing north, antenna in the west", {300, 300, 420}, wide, 280, 0},
      {"crossing north, overlap only one way", {300, 300, 420}, overlap, 0, 0},
      {"crossing north backwards", {60, -60, 60}, overlap, 200, 360},
      {"crossing north, 0-360 cannot hold it", {300, 300, 420}, plain, 10, 0},
      {"east, nearest turn to the antenna", {100, 100, 150}, wide, 400, 360},
      {"south, the turn beyond would pass the stop", {150, 150, 210}, wide, 400, 0},
      {"south, plain rotator", {150, 150, 210}, plain, 400, 0},
  };
  for (const Wrap& c : cases) EXPECT_EQ(PassWrap(c.pass, c.range, c.from), c.wrap) << c.what;
}

TEST(RotatorClientTest, EachAzimuthTakesTheTurnNearestThePreviousWithinRange) {
  const RotatorRange wide{-180, 540, 0, 90};
  const RotatorRange plain{0, 360, 0, 90};
  EXPECT_DOUBLE_EQ(RotatorAzimuth(10, 355, wide), 370);
  EXPECT_DOUBLE_EQ(RotatorAzimuth(350, 5, wide), -10);
  EXPECT_DOUBLE_EQ(RotatorAzimuth(10, 355, plain), 10);   // the swing it cannot avoid
  EXPECT_DOUBLE_EQ(RotatorAzimuth(200, 530, wide), 200);  // 560 is beyond the stop
  const RotatorRange half{0, 180, 0, 90};
  EXPECT_DOUBLE_EQ(RotatorAzimuth(300, 170, half), 180);  // out of reach: the nearer stop
}

TEST(RotatorClientTest, AsksForCapabilitiesAndPositionBeforeThePointing) {
  RotatorClient rotator;
  rotator.Restart();
  rotator.Point(10, 5);
  std::optional<Request> request = rotator.NextRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->line, "\\dump_caps");
  EXPECT_TRUE(rotator.Answered(*request, 0, {"Min Azimuth:\t-180.00", "Max Azimuth:\t540.00"}));
  request = rotator.NextRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->line, "p");
  EXPECT_TRUE(rotator.Answered(*request, 0, {"355.00", "0.00"}));
  rotator.BeginPass({10, 10, 20});
  rotator.Point(10, 5);
  request = rotator.NextRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->line, "P 370.00 5.00");  // on from 355, no swing back
  EXPECT_FALSE(rotator.NextRequest());
  rotator.EndPass();
  EXPECT_FALSE(rotator.NextRequest());
}

TEST(RotatorClientTest, APositionThatIsNotTwoNumbersIsAFault) {
  RotatorClient rotator;
  rotator.Restart();
  const Request caps = *rotator.NextRequest();
  EXPECT_TRUE(rotator.Answered(caps, 0, {}));
  const Request position = *rotator.NextRequest();
  EXPECT_FALSE(rotator.Answered(position, 0, {"north", "up"}));
}

}  // namespace
}  // namespace tletrack::cli
