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

// A client past its capabilities and first position, at 0-360 and 0-90.
RotatorClient Running(double step) {
  RotatorClient rotator(step);
  rotator.Restart();
  const Request caps = *rotator.NextRequest();
  EXPECT_TRUE(rotator.Answered(caps, 0, {}));
  const Request position = *rotator.NextRequest();
  EXPECT_TRUE(rotator.Answered(position, 0, {"0.00", "0.00"}));
  return rotator;
}

TEST(RotatorClientTest, PointsOnlyWhenTheTargetHasMovedAStepUnlessForced) {
  RotatorClient rotator = Running(2);
  struct Step {
    double azimuth, elevation;
    bool force;
    const char* sent;  // nullptr: nothing
  };
  const Step steps[] = {
      {100, 20, false, "P 100.00 20.00"},  // the first goes out
      {101, 20, false, nullptr},           // under 2 degrees from the last sent
      {101.9, 20, false, nullptr},
      {102.2, 20, false, "P 102.20 20.00"},  // 2.07 degrees on the sky at 20 up
      {102.2, 21.5, false, nullptr},
      {102.2, 21.5, true, "P 102.20 21.50"},
      {102.3, 21.5, true, "P 102.30 21.50"},
  };
  for (const Step& step : steps) {
    rotator.Point(step.azimuth, step.elevation, step.force);
    const std::optional<Request> request = rotator.NextRequest();
    if (step.sent) {
      ASSERT_TRUE(request) << step.sent;
      EXPECT_EQ(request->line, step.sent);
    } else {
      EXPECT_FALSE(request) << step.azimuth << " " << step.elevation;
    }
  }
  EXPECT_EQ(rotator.points_sent(), 4);
}

TEST(RotatorClientTest, AForcedTargetStaysForcedWhenReplacedBeforeItWentOut) {
  RotatorClient rotator = Running(5);
  rotator.Point(100, 20);
  ASSERT_TRUE(rotator.NextRequest());
  rotator.Point(101, 20, true);
  rotator.Point(101.5, 20);
  const std::optional<Request> request = rotator.NextRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->line, "P 101.50 20.00");
}

TEST(RotatorClientTest, AsksWhereItStandsBeforePointingAndKeepsTheAnswerWithItsLine) {
  RotatorClient rotator = Running(1);
  rotator.Point(100, 20);
  rotator.AskPosition(7);
  const std::optional<Request> query = rotator.NextRequest();
  ASSERT_TRUE(query);
  EXPECT_EQ(query->line, "p");
  EXPECT_TRUE(rotator.Answered(*query, 0, {"12.50", "3.25"}));
  ASSERT_TRUE(rotator.reported());
  EXPECT_EQ(rotator.reported()->azimuth, 12.5);
  EXPECT_EQ(rotator.reported()->elevation, 3.25);
  EXPECT_EQ(rotator.reported()->line, 7);
  const Request point = *rotator.NextRequest();
  EXPECT_EQ(point.line, "P 100.00 20.00");
  EXPECT_TRUE(rotator.Answered(point, 0, {}));
  EXPECT_FALSE(rotator.NextRequest());
  // A refusal leaves the last answer as it was.
  rotator.AskPosition(8);
  const Request again = *rotator.NextRequest();
  EXPECT_TRUE(rotator.Answered(again, -1, {}));
  EXPECT_EQ(rotator.reported()->line, 7);
}

TEST(RotatorClientTest, QuestionsCannotCrowdOutTheCommandsOfASlowRotator) {
  RotatorClient rotator = Running(0);
  rotator.Point(100, 20);
  rotator.AskPosition(1);
  const Request first = *rotator.NextRequest();
  EXPECT_EQ(first.line, "p");
  // The next line comes before the answer.
  rotator.Point(101, 20);
  rotator.AskPosition(2);
  EXPECT_TRUE(rotator.Answered(first, 0, {"0.00", "0.00"}));
  std::optional<Request> next = rotator.NextRequest();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->line, "P 101.00 20.00");
  next = rotator.NextRequest();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->line, "p");
  EXPECT_FALSE(rotator.NextRequest());
}

TEST(RotatorClientTest, AfterAReconnectionTheNextTargetGoesOutWhateverTheStep) {
  RotatorClient rotator = Running(5);
  rotator.Point(100, 20);
  ASSERT_TRUE(rotator.NextRequest());
  rotator.Restart();
  const Request caps = *rotator.NextRequest();
  EXPECT_TRUE(rotator.Answered(caps, 0, {}));
  const Request position = *rotator.NextRequest();
  EXPECT_TRUE(rotator.Answered(position, 0, {"0.00", "0.00"}));
  rotator.Point(100.5, 20);
  const std::optional<Request> request = rotator.NextRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->line, "P 100.50 20.00");
}

TEST(RotatorClientTest, MeasuresAnglesOnTheSky) {
  struct Case {
    double az_a, el_a, az_b, el_b, angle;
  };
  const Case cases[] = {
      {10, 0, 40, 0, 30},    {350, 0, 10, 0, 20},  {-10, 0, 350, 0, 0},
      {0, 0, 180, 0, 180},   {0, 90, 123, 90, 0},  {0, 60, 180, 60, 60},
      {0, 30, 0, 50, 20},    {0, 100, 180, 80, 0},  // over the zenith: the same direction
      {90, 45, 270, 45, 90},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SkyAngle(c.az_a, c.el_a, c.az_b, c.el_b), c.angle, 1e-9)
        << c.az_a << " " << c.el_a << " " << c.az_b << " " << c.el_b;
  }
  // One degree of azimuth at 60 up is half a degree on the sky, near enough.
  EXPECT_NEAR(SkyAngle(0, 60, 1, 60), 0.5, 1e-4);
}

TEST(RotatorClientTest, SaysOnceWhenTheRotatorLagsAndOnceWhenItHasCaughtUp) {
  LagWatch watch(6, 5);
  struct Moment {
    double time;
    std::optional<double> lag;
    const char* said;  // nullptr: nothing
  };
  const Moment moments[] = {
      {0, 30.0, nullptr},
      {4, 30.0, nullptr},
      {5, 30.0, nullptr},  // not more than five seconds yet
      {5.5, 23.4, "rotator lags the satellite by 23\u00b0"},
      {6, 40.0, nullptr},
      {9, 5.0, "rotator has caught up with the satellite"},
      {10, 7.0, nullptr},
      {14, 4.0, nullptr},  // back within before a word was due
      {20, 8.0, nullptr},
      {26, 8.0, "rotator lags the satellite by 8\u00b0"},
      {27, std::nullopt, nullptr},  // the pass ended
      {40, 2.0, nullptr},
  };
  for (const Moment& m : moments) {
    const std::optional<std::string> said = watch.At(m.time, m.lag);
    if (m.said) {
      ASSERT_TRUE(said) << m.time;
      EXPECT_EQ(*said, m.said);
    } else {
      EXPECT_FALSE(said) << m.time << ": " << *said;
    }
  }
}

}  // namespace
}  // namespace tletrack::cli
