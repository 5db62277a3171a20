// The rise search's view of a prepared orbit decides and measures exactly as
// the record path's Viewpoint and SatelliteObservation do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "passes/aos_prediction.h"
#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using passes::Crossing;

constexpr double kRadians = 3.141592653589793 / 180.0;
constexpr std::int64_t kStart = 1516492800;  // 2018-01-21 00:00 UTC

struct Exact {
  double azimuth, elevation, sine;
};

Exact ExactLook(const ZvSatelliteData& parsed, int tracker, std::int64_t time, double lat,
                double lon) {
  ZvSatelliteData r = parsed;
  r.tracker = tracker;
  r.TimeT = time;
  r.iflag = 1;
  Viewpoint(&r);
  double az = 0, el = 0, range = 0;
  SatelliteObservation(r, lat, lon, &az, &el, &range);
  return {az, el, std::sin(el)};
}

TEST(HorizonView, AgreesWithTheRecordPathOnEveryProbe) {
  const double lat = 52.2053 * kRadians, lon = 0.1218 * kRadians;
  const std::vector<ZvSatelliteData> sets = testing_support::LoadParsed(TLETRACK_CATALOG);
  int up = 0, down = 0;
  for (std::size_t i = 0; i < sets.size(); i += 3) {
    const Orbit orbit(sets[i], Family::better);
    const passes::HorizonView view(orbit, lat, lon);
    for (std::int64_t t = kStart; t < kStart + 86400; t += 997) {
      const Exact exact = ExactLook(sets[i], orbit.tracker(), t, lat, lon);
      double azimuth = 0;
      ASSERT_EQ(view.ElevationAt(t, &azimuth), exact.elevation) << sets[i].sat_id << " at " << t;
      ASSERT_EQ(azimuth, exact.azimuth) << sets[i].sat_id << " at " << t;
      // Both directions of the condition, as the search asks them.
      ASSERT_EQ(view.Meets(t, Crossing::rise),
                passes::MeetsCrossingCondition(exact.elevation, Crossing::rise))
          << t;
      ASSERT_EQ(view.Meets(t, Crossing::set),
                passes::MeetsCrossingCondition(exact.elevation, Crossing::set))
          << t;
      if (std::isfinite(exact.elevation)) {
        EXPECT_NEAR(view.RoughElevationSine(t), exact.sine, passes::HorizonView::kRoughSineError);
      }
      (exact.elevation >= 0 ? up : down) += 1;
    }
  }
  EXPECT_GT(up, 1000);
  EXPECT_GT(down, 10000);
}

// An object fixed in space exactly on the horizon plane of a station on the
// equator: the rough look cannot tell, so the exact one decides, as the
// record path would.
TEST(HorizonView, NearTheHorizonTheExactLookDecides) {
  ZvSatelliteData fixed{};
  fixed.sat_id = 90001;
  fixed.tracker = 7;  // no model: the position stays
  fixed.xno = 0.06;
  const std::int64_t time = kStart;
  double now = 0, epoch = 0, angle = 0;
  const double theta = thetag(time, 0, 0.0, &now, &epoch, &angle);
  // Along the station's meridian at its horizon: x_earth = R, z = anything.
  const double r = 6378.135;
  fixed.x = r * std::cos(theta);
  fixed.y = r * std::sin(theta);
  fixed.z = 3000.0;
  const Orbit orbit = Orbit::OfRecord(fixed);
  const passes::HorizonView view(orbit, 0.0, 0.0);
  const Exact exact = ExactLook(fixed, 7, time, 0.0, 0.0);
  EXPECT_NEAR(exact.elevation, 0.0, 1e-9);
  EXPECT_EQ(view.Meets(time, Crossing::rise),
            passes::MeetsCrossingCondition(exact.elevation, Crossing::rise));
  EXPECT_EQ(view.Meets(time, Crossing::set),
            passes::MeetsCrossingCondition(exact.elevation, Crossing::set));
}

// The bounds the pass search skips samples by hold on the record path: an
// object said to stay below for B seconds is below at every moment tried
// within them, and a sine stays within its tangent's slack.
TEST(HorizonView, MotionBoundsHoldOnTheRecordPath) {
  const double lat = 52.2053 * kRadians, lon = 0.1218 * kRadians;
  const std::vector<ZvSatelliteData> sets = testing_support::LoadParsed(TLETRACK_CATALOG);
  int bounded = 0, sloped = 0;
  for (std::size_t i = 0; i < sets.size(); i += 5) {
    const Orbit orbit(sets[i], Family::better);
    const passes::HorizonView view(orbit, lat, lon);
    for (std::int64_t t = kStart; t < kStart + 86400; t += 1709) {
      double below_for = 0;
      view.Meets(t, Crossing::rise, &below_for);
      if (below_for >= 1) {
        ++bounded;
        for (const double part : {0.25, 0.5, 0.75, 0.999}) {
          const auto later = t + static_cast<std::int64_t>(part * below_for);
          ASSERT_LT(ExactLook(sets[i], orbit.tracker(), later, lat, lon).elevation, 0.0)
              << sets[i].sat_id << " at " << t << " + " << later - t;
        }
      }
      passes::HorizonView::Slope slope{};
      if (!view.RoughSlopeAt(t, &slope)) continue;
      ++sloped;
      for (const double h : {-120.0, -30.0, -5.0, 5.0, 30.0, 120.0}) {
        const double slack = passes::HorizonView::SlopeSlack(slope, std::fabs(h));
        if (!std::isfinite(slack)) continue;
        const auto later = t + static_cast<std::int64_t>(h);
        const double sine = ExactLook(sets[i], orbit.tracker(), later, lat, lon).sine;
        ASSERT_LE(std::fabs(sine - (slope.sine + slope.rate * h)), slack)
            << sets[i].sat_id << " at " << t << " + " << h;
      }
    }
  }
  EXPECT_GT(bounded, 1000);
  EXPECT_GT(sloped, 1000);
}

}  // namespace
}  // namespace tletrack
