#include "modes/follow_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/tracked_objects.h"
#include "options/options.h"
#include "options/time_text.h"

namespace tletrack::cli {
namespace {

constexpr double kDegree = 0.017453292519943295;

// A look's elevation in the degrees the follow mode's limits are given in.
double Degrees(const Look& look) { return look.elevation / kDegree; }

// The sample's objects on SGP4/SDP4, and the sample's station.
class FollowViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Options options;
    options.keps_file = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
    options.tracker_quality = 1;
    std::string error;
    ASSERT_TRUE(LoadTrackedObjects(options, &records_, &error)) << error;
    station_ = ObserverOf({52.2053 * kDegree, 0.1218 * kDegree, 0.0, StationModel::spherical},
                          false, false);
  }
  FollowView ViewOf(int id) const {
    for (const ZvSatelliteData& record : records_) {
      if (record.sat_id == id) return FollowView(record, station_);
    }
    ADD_FAILURE() << "no object " << id;
    return FollowView(records_.front(), station_);
  }
  static double At(const char* iso) {
    std::int64_t seconds = 0;
    EXPECT_TRUE(ParseTime(iso, 0, &seconds)) << iso;
    return static_cast<double>(seconds);
  }

  std::vector<ZvSatelliteData> records_;
  Observer station_;
};

TEST_F(FollowViewTest, RangeRateIsTheChangeOfRange) {
  // Across an ISS pass, a low pass of NOAA 19, a Molniya orbit and a
  // geostationary satellite, at moments between whole seconds.
  const struct {
    int id;
    const char* start;
  } cases[] = {{25544, "2026-12-22T01:02:30Z"},
               {33591, "2026-12-22T10:33:44Z"},
               {13070, "2026-12-22T03:00:00Z"},
               {41866, "2026-12-22T03:00:00Z"}};
  for (const auto& c : cases) {
    const FollowView view = ViewOf(c.id);
    for (double offset = 0.3; offset < 600; offset += 59.9) {
      const double t = At(c.start) + offset;
      const Look look = view.LookAt(t);
      ASSERT_EQ(look.status, EvaluationStatus::ok);
      const double change = view.LookAt(t + 0.5).range - view.LookAt(t - 0.5).range;
      EXPECT_NEAR(look.range_rate, change, 2e-4) << c.id << " at +" << offset << " s";
    }
  }
}

TEST_F(FollowViewTest, AWholeSecondLooksAsTheTrackerEvaluatesIt) {
  const FollowView view = ViewOf(25544);
  const double t = At("2026-12-22T01:07:40Z");
  ZvSatelliteData copy = records_[0];
  copy.TimeT = static_cast<std::int64_t>(t);
  copy.iflag = 1;
  Viewpoint(&copy);
  double azimuth = 0, elevation = 0, range = 0;
  SatelliteObservation(copy, station_.station.latitude, station_.station.longitude, &azimuth,
                       &elevation, &range);
  const Look look = view.LookAt(t);
  EXPECT_DOUBLE_EQ(look.elevation, elevation);
  EXPECT_DOUBLE_EQ(look.azimuth, azimuth + (azimuth < 0 ? 2 * 3.141592653589793 : 0));
  EXPECT_DOUBLE_EQ(look.range, range);
}

TEST_F(FollowViewTest, FractionsOfASecondLieBetweenTheWholeSeconds) {
  // Elevation rises steadily here; a fraction must fall in order between
  // its neighbours, as close to the straight line as the curve allows.
  const FollowView view = ViewOf(25544);
  const double t = At("2026-12-22T01:05:00Z");
  const double before = Degrees(view.LookAt(t)), after = Degrees(view.LookAt(t + 1));
  ASSERT_LT(before, after);
  for (const double fraction : {0.2, 0.5, 0.8}) {
    const double between = Degrees(view.LookAt(t + fraction));
    EXPECT_NEAR(between, before + fraction * (after - before), 1e-3) << fraction;
  }
}

TEST_F(FollowViewTest, TheNextPassStartsWhereTheElevationReachesTheLimit) {
  for (const double min_el : {0.0, 10.0, 30.0}) {
    const FollowView view = ViewOf(25544);
    const double from = At("2026-12-22T00:50:00Z");
    const std::optional<PlannedPass> pass = view.NextPass(from, 86400, min_el);
    ASSERT_TRUE(pass) << min_el;
    EXPECT_GT(pass->start, from);
    EXPECT_GE(Degrees(view.LookAt(pass->start)), min_el);
    EXPECT_LT(Degrees(view.LookAt(pass->start - 0.02)), min_el);
    // The sweep runs to where it drops below again.
    EXPECT_LT(Degrees(view.LookAt(pass->end)), min_el);
    EXPECT_GE(Degrees(view.LookAt(pass->end - 2.0)), min_el);
    EXPECT_LE(pass->sweep.lowest, pass->sweep.start);
    EXPECT_GE(pass->sweep.highest, pass->sweep.start);
    EXPECT_LT(pass->sweep.highest - pass->sweep.lowest, 360.0);
  }
}

TEST_F(FollowViewTest, APassThatNeverReachesTheLimitIsPassedOver) {
  // NOAA 19's pass of 10:33 climbs to a degree only: at 5 degrees the next
  // pass is a later one.
  const FollowView view = ViewOf(33591);
  const double from = At("2026-12-22T10:30:00Z");
  const std::optional<PlannedPass> low = view.NextPass(from, 86400, 0.0);
  const std::optional<PlannedPass> high = view.NextPass(from, 86400, 5.0);
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->start, from + 600);
  EXPECT_GT(high->start, low->end);
  EXPECT_GE(Degrees(view.LookAt(high->start)), 5.0);
}

TEST_F(FollowViewTest, AnObjectBelowTheLimitAllDayHasNoPass) {
  // A geostationary satellite at 0.2 degrees never reaches 5.
  const FollowView view = ViewOf(41866);
  EXPECT_FALSE(view.NextPass(At("2026-12-22T03:00:00Z"), 86400, 5.0));
}

}  // namespace
}  // namespace tletrack::cli
