#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "display/row_model.h"
#include "input/tracked_objects.h"
#include "options/options.h"
#include "support/evaluated.h"

namespace tletrack::display {
namespace {

constexpr double kRadians = 0.017453292519943295;
constexpr std::int64_t kDecember22 = 1797908400;  // 2026-12-22T03:00:00Z, the sample's epoch

TrackingState Sample(cli::TableMode mode) {
  cli::Options options;
  options.keps_file = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
  options.tracker_quality = 1;
  options.sun = options.moon = true;
  TrackingState state;
  std::string error;
  EXPECT_TRUE(cli::LoadTrackedObjects(options, &state.Keps, &error)) << error;
  state.AOS.assign(state.Keps.size(), 0);
  state.frame = {"data/station.txt", cli::TrackerLine(1), mode};
  state.observer.station = {52.2053 * kRadians, 0.1218 * kRadians, 0.0, StationModel::spherical};
  return state;
}

// Each row holds the record as the record entry evaluates it, seen from the
// station, and asks for a search only where its layout shows the next AOS.
TEST(RowModelTest, ObservesEachRecordAndAsksForASearchOnlyWhereTheRowShowsTheNextAos) {
  for (const cli::TableMode mode : {cli::TableMode::look_angles, cli::TableMode::aos}) {
    TrackingState state = Sample(mode);
    int due = 0;
    for (int bird = 0; bird < static_cast<int>(state.Keps.size()); ++bird) {
      const RowModel row = ObserveRow(state, bird, kDecember22, kDecember22);
      const ZvSatelliteData expected =
          testing_support::ViewpointAt(state.Keps[static_cast<std::size_t>(bird)], kDecember22);
      EXPECT_EQ(row.evaluated.x, expected.x) << bird;
      EXPECT_EQ(row.evaluated.GeodeticLat, expected.GeodeticLat) << bird;
      double azimuth = 0, elevation = 0, range = 0;
      SatelliteObservation(expected, state.observer.station.latitude,
                           state.observer.station.longitude, &azimuth, &elevation, &range);
      EXPECT_EQ(row.look.elevation, elevation) << bird;
      EXPECT_EQ(row.look.range, range) << bird;
      const Look look = row.look;
      EXPECT_EQ(row.highlighted, cli::Highlighted(expected, look)) << bird;
      const bool shows_aos = cli::LayoutOf(mode, cli::RowStatus(expected, look), look.elevation) ==
                             cli::RowLayout::next_aos;
      EXPECT_EQ(row.aos_search_due, shows_aos) << bird;
      EXPECT_EQ(row.next_aos, 0) << bird;
      due += row.aos_search_due ? 1 : 0;
    }
    if (mode == cli::TableMode::aos) {
      EXPECT_GT(due, 0);
    } else {
      EXPECT_EQ(due, 0);
    }
  }
}

// A search's answer is kept: the same row a moment later needs none and
// shows it, as the row text does.
TEST(RowModelTest, KeepsTheSearchedAosForTheNextPass) {
  TrackingState state = Sample(cli::TableMode::aos);
  int searched = 0;
  for (int bird = 0; bird < static_cast<int>(state.Keps.size()); ++bird) {
    RowModel row = ObserveRow(state, bird, kDecember22, kDecember22);
    if (!row.aos_search_due) continue;
    ++searched;
    SearchRowAos(state, bird, kDecember22, &row);
    const std::int64_t found =
        cli::SearchNextAos(state.orbits[static_cast<std::size_t>(bird)], kDecember22,
                           state.observer.station.latitude, state.observer.station.longitude);
    EXPECT_EQ(row.next_aos, found) << bird;
    EXPECT_FALSE(row.aos_search_due);
    const RowModel later = ObserveRow(state, bird, kDecember22 + 1, kDecember22 + 1);
    if (later.aos_search_due) continue;  // risen within the second
    EXPECT_EQ(later.next_aos, found) << bird;
    EXPECT_EQ(RowText(state, later),
              cli::TableRow(later.evaluated, later.look, cli::TableMode::aos, found));
  }
  EXPECT_GT(searched, 0);
}

}  // namespace
}  // namespace tletrack::display
