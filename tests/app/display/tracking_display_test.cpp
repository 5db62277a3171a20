#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "display/memory_console.h"
#include "display/screen_frame.h"
#include "display/tracking_display.h"
#include "input/tracked_objects.h"
#include "options/options.h"
#include "options/time_text.h"
#include "output/table_rows.h"
#include "support/evaluated.h"
#include "support/independent_look.h"

namespace tletrack::display {
namespace {

using namespace cli;

constexpr double kRadians = 0.017453292519943295;
constexpr std::int64_t kDecember22 = 1797908400;  // 2026-12-22T03:00:00Z
// A loop that never ends would hang the test; this many waits stop it.
constexpr int kMaxWaits = 50;
constexpr int kRunaway = 99;

TrackingState Sample(bool sun_and_moon, TableMode mode, std::size_t keep = 100) {
  cli::Options options;
  options.keps_file = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
  options.tracker_quality = 1;
  options.sun = options.moon = sun_and_moon;
  TrackingState state;
  std::string error;
  EXPECT_TRUE(cli::LoadTrackedObjects(options, &state.Keps, &error)) << error;
  if (state.Keps.size() > keep) state.Keps.resize(keep);
  state.AOS.assign(state.Keps.size(), 0);
  state.frame = {"data/station.txt", TrackerLine(1), mode};
  // Cambridge, as data/station.txt
  state.observer.station = {52.2053 * kRadians, 0.1218 * kRadians, 0.0, StationModel::spherical};
  return state;
}

// Runs the loop on a drawn frame; `on_wait` gets the number of the wait
// (1, 2, ...) and may press keys or change the clock.
struct LoopRun {
  MemoryConsole screen;
  TrackingState state;
  std::int64_t now = kDecember22;
  std::vector<MemoryConsole> snapshots;  // the screen at each wait
  LoopEnd end = -1;

  explicit LoopRun(TrackingState s) : state(std::move(s)) { DrawFrame(screen, state.frame); }

  void Go(const std::function<void(LoopRun&, int)>& on_wait) {
    int waits = 0;
    screen.on_wait = [&](MemoryConsole& console, int) {
      snapshots.push_back(console);
      if (++waits > kMaxWaits) console.RaiseStopSignal(kRunaway);
      on_wait(*this, waits);
    };
    end = RunTrackingLoop(screen, state, [this] { return now; });
  }
};

std::string NameOf(const ZvSatelliteData& stored, std::int64_t t) {
  return testing_support::ViewpointAt(stored, t).name;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(TrackingLoopTest, DrawsTenRowsThatMatchTheirRecordsWithTheClockOnRowTwo) {
  LoopRun run(Sample(true, TableMode::look_angles));
  run.Go([](LoopRun& r, int wait) {
    if (wait == 1) r.screen.PressKeys({' '});
  });
  EXPECT_EQ(run.end, 0);
  ASSERT_GE(run.snapshots.size(), 1u);
  const MemoryConsole& pass = run.snapshots[0];
  EXPECT_EQ(pass.Text(2, 7, 32), "Tue Dec 22 03:00:00 2026 Z");
  EXPECT_EQ(Trimmed(pass.Text(6, 1, 14)), "Sun");
  EXPECT_EQ(Trimmed(pass.Text(7, 1, 14)), "Moon");
  for (int row = 6; row <= 15; ++row) {
    const ZvSatelliteData& stored = run.state.Keps[static_cast<std::size_t>(row - 6)];
    const ZvSatelliteData evaluated = testing_support::ViewpointAt(stored, kDecember22);
    const Look look = LookOf(run.state.observer, evaluated);
    EXPECT_EQ(pass.Text(row, 1, 40), TableRow(evaluated, look, TableMode::look_angles, 0));
    const bool up = look.elevation > 0;
    EXPECT_EQ(pass.At(1, row).background, up ? 7 : kBlack) << row;
    EXPECT_EQ(pass.At(40, row).foreground, up ? kBlack : kWhite) << row;
  }
  // The stored records were never evaluated: the Sun's stays nameless.
  EXPECT_STREQ(run.state.Keps[0].name, "");
  EXPECT_EQ(run.state.Keps[0].x, 0.0);
}

TEST(TrackingLoopTest, DrawsApparentElevationsFromAGeodeticStation) {
  TrackingState state = Sample(true, TableMode::look_angles);
  const Observer sphere = state.observer;
  state.observer = cli::ObserverOf(
      {sphere.station.latitude, sphere.station.longitude, 2.0, StationModel::spherical}, true,
      true);
  LoopRun run(std::move(state));
  run.Go([](LoopRun& r, int wait) {
    if (wait == 1) r.screen.PressKeys({' '});
  });
  ASSERT_GE(run.snapshots.size(), 1u);
  int differ = 0;
  for (int row = 6; row <= 15; ++row) {
    const ZvSatelliteData& stored = run.state.Keps[static_cast<std::size_t>(row - 6)];
    const ZvSatelliteData evaluated = testing_support::ViewpointAt(stored, kDecember22);
    const double geometric = testing_support::IndependentLook(
                                 sphere.station.latitude, sphere.station.longitude, 2.0, evaluated)
                                 .elevation;
    const double shown = std::stod(run.snapshots[0].Text(row, 15, 21));
    EXPECT_NEAR(shown, ApparentElevation(geometric) / kRadians, 0.006) << row;
    const Look plain = LookOf(sphere, evaluated);
    differ += std::fabs(shown - plain.elevation / kRadians) > 0.01;
  }
  EXPECT_GE(differ, 8);
}

TEST(TrackingLoopTest, AnyOtherKeyEndsTheLoopAfterTheRowBeingDrawn) {
  for (const int key : std::initializer_list<int>{' ', 27, 'x', '\r'}) {
    LoopRun run(Sample(false, TableMode::look_angles));
    run.screen.PressKeys({key});
    run.Go([](LoopRun&, int) {});
    EXPECT_EQ(run.end, 0) << key;
    EXPECT_EQ(Trimmed(run.screen.Text(6, 1, 14)), "ISS") << key;
    EXPECT_EQ(run.screen.Text(7, 1, 40), std::string(40, ' ')) << key;
    EXPECT_TRUE(run.snapshots.empty()) << key;
  }
}

TEST(TrackingLoopTest, ScrollKeysMoveTheRowsWithinTheRecords) {
  struct Case {
    std::vector<int> keys;
    int offset;
  };
  // 14 records: Sun, Moon and the sample's 12 satellites; the last offset is 4.
  const Case cases[] = {
      {{0, kScanUp}, 1},    {{0, kScanPageUp}, 4},    {{'H', 'H'}, 2},
      {{'I'}, 4},           {{'I', 0, kScanDown}, 3}, {{'I', 'Q'}, 0},
      {{'I', 'P', 'P'}, 2}, {{0, kScanPageDown}, 0},
  };
  for (const Case& c : cases) {
    LoopRun run(Sample(true, TableMode::look_angles));
    run.Go([&c](LoopRun& r, int wait) {
      if (wait == 1) r.screen.PressKeys(c.keys);
      if (wait == 3) r.screen.PressKeys({' '});
    });
    EXPECT_EQ(run.end, 0);
    EXPECT_EQ(run.state.offset, c.offset) << c.keys.size() << " keys";
    ASSERT_GE(run.snapshots.size(), 3u);
    for (int row = 6; row <= 15; ++row) {
      const auto bird = static_cast<std::size_t>(c.offset + row - 6);
      EXPECT_EQ(Trimmed(run.snapshots[2].Text(row, 1, 14)),
                NameOf(run.state.Keps[bird], kDecember22))
          << "row " << row;
    }
  }
}

TEST(TrackingLoopTest, FewerThanTenRecordsLeaveTheLaterRowsBlankAndTheOffsetAtZero) {
  LoopRun run(Sample(false, TableMode::look_angles, 3));
  run.Go([](LoopRun& r, int wait) {
    if (wait == 1) r.screen.PressKeys({0, kScanUp, 'I'});
    if (wait == 2) r.screen.PressKeys({' '});
  });
  EXPECT_EQ(run.end, 0);
  EXPECT_EQ(run.state.offset, 0);
  ASSERT_GE(run.snapshots.size(), 2u);
  EXPECT_EQ(Trimmed(run.snapshots[1].Text(8, 1, 14)), "NOAA 19");
  for (int row = 9; row <= 15; ++row) {
    EXPECT_EQ(run.snapshots[1].Text(row, 1, 40), std::string(40, ' ')) << row;
  }
}

TEST(TrackingLoopTest, WithoutRecordsAKeyStillEndsTheLoop) {
  TrackingState empty = Sample(false, TableMode::look_angles, 0);
  ASSERT_TRUE(empty.Keps.empty());
  LoopRun run(std::move(empty));
  run.Go([](LoopRun& r, int wait) {
    if (wait == 2) r.screen.PressKeys({'q'});
  });
  EXPECT_EQ(run.end, 0);
  EXPECT_EQ(run.snapshots[0].Text(2, 7, 32), "Tue Dec 22 03:00:00 2026 Z");
}

TEST(TrackingLoopTest, AStopSignalEndsTheLoopWithItsNumber) {
  LoopRun run(Sample(false, TableMode::look_angles));
  run.Go([](LoopRun& r, int) { r.screen.RaiseStopSignal(SIGTERM); });
  EXPECT_EQ(run.end, SIGTERM);
}

TEST(TrackingLoopTest, TheClockLineFollowsTheClock) {
  LoopRun run(Sample(false, TableMode::look_angles));
  run.Go([](LoopRun& r, int wait) {
    r.now += 61;
    if (wait == 2) r.screen.PressKeys({' '});
  });
  ASSERT_GE(run.snapshots.size(), 2u);
  EXPECT_EQ(run.snapshots[1].Text(2, 7, 32), "Tue Dec 22 03:01:01 2026 Z");
}

TEST(TrackingLoopTest, ATooSmallScreenShowsAMessageUntilItGrowsAndThenTheFrameReturns) {
  LoopRun run(Sample(false, TableMode::look_angles));
  run.Go([](LoopRun& r, int wait) {
    if (wait == 1) r.screen.Resize(39, 25);
    if (wait == 2) r.screen.Resize(80, 25);
    if (wait == 3) r.screen.PressKeys({' '});
  });
  EXPECT_EQ(run.end, 0);
  ASSERT_GE(run.snapshots.size(), 3u);
  EXPECT_EQ(run.snapshots[1].Text(1, 1, 25), "This window is too small:");
  const MemoryConsole& again = run.snapshots[2];
  EXPECT_EQ(again.Text(1, 1, 40), run.snapshots[0].Text(1, 1, 40));
  EXPECT_EQ(again.Text(16, 1, 39), "  Use arrows, page up/down to scroll.  ");
  EXPECT_EQ(Trimmed(again.Text(6, 1, 14)), "ISS");
}

TEST(TrackingLoopTest, AKeyWhileTheScreenIsTooSmallEndsTheProgram) {
  LoopRun run(Sample(false, TableMode::look_angles));
  run.Go([](LoopRun& r, int wait) {
    if (wait == 1) r.screen.Resize(80, 15);
    if (wait == 2) r.screen.PressKeys({0, kScanDown});
  });
  EXPECT_EQ(run.end, 0);
  EXPECT_EQ(run.screen.Text(1, 1, 4), "This");
}

TEST(TrackingLoopTest, AosModeSearchesOncePerObjectWithABlinkingMessageOnRowThree) {
  LoopRun run(Sample(false, TableMode::aos));
  std::vector<std::string> messages;
  run.screen.on_flush = [&messages](MemoryConsole& screen) {
    const std::string row3 = screen.Text(3, 1, 40);
    if (row3.find("Computing Next AOS for ") == std::string::npos) return;
    messages.push_back(Trimmed(row3.substr(row3.find_first_not_of(' '))));
    EXPECT_EQ(screen.At(20, 3).foreground, kBlack + kBlink);
    EXPECT_EQ(screen.At(20, 3).background, 7);
  };
  std::size_t after_first_pass = 0;
  run.Go([&](LoopRun& r, int wait) {
    if (wait == 1) after_first_pass = messages.size();
    if (wait == 2) r.screen.PressKeys({' '});
  });
  ASSERT_GE(run.snapshots.size(), 2u);
  int below = 0;
  for (int row = 6; row <= 15; ++row) {
    const ZvSatelliteData& stored = run.state.Keps[static_cast<std::size_t>(row - 6)];
    const ZvSatelliteData evaluated = testing_support::ViewpointAt(stored, kDecember22);
    const Look look = LookOf(run.state.observer, evaluated);
    if (LayoutOf(TableMode::aos, RowStatus(evaluated, look), look.elevation) != RowLayout::next_aos)
      continue;
    ++below;
    const std::int64_t kept = run.state.AOS[static_cast<std::size_t>(row - 6)];
    EXPECT_GE(kept, kDecember22);
    EXPECT_LE(kept, kDecember22 + 86400);
    if (run.state.NoAos[static_cast<std::size_t>(row - 6)]) {
      // The entry still waits a day before the next search; the row says why.
      EXPECT_EQ(kept, kDecember22 + 86400);
      EXPECT_EQ(Trimmed(run.snapshots[0].Text(row, 15, 40)), "none within 24 h");
    } else {
      EXPECT_EQ(run.snapshots[0].Text(row, 15, 40), cli::ClockText(kept) + " Z");
    }
  }
  EXPECT_GT(below, 0);
  EXPECT_EQ(after_first_pass, static_cast<std::size_t>(below));
  EXPECT_EQ(messages.size(), after_first_pass);  // the second pass only showed them
  EXPECT_EQ(messages[0], "Computing Next AOS for ISS");
  EXPECT_EQ(run.snapshots[1].Text(3, 7, 32), "SGP4/SDP4 Trackers in use.");
}

TEST(TrackingLoopTest, AosEntriesThatHavePassedAreSearchedAgain) {
  LoopRun run(Sample(false, TableMode::aos, 1));  // the ISS alone
  int searches = 0;
  run.screen.on_flush = [&searches](MemoryConsole& screen) {
    if (screen.Text(3, 1, 40).find("Computing") != std::string::npos) ++searches;
  };
  std::int64_t first = 0;
  run.Go([&](LoopRun& r, int wait) {
    if (wait == 1) {
      first = r.state.AOS[0];
      r.now = first - 60;  // still ahead: kept
    }
    if (wait == 2) r.now = first + 3 * 3600;  // passed, and the ISS below again
    if (wait == 3) r.screen.PressKeys({' '});
  });
  ASSERT_GT(first, kDecember22);
  EXPECT_EQ(searches, 2);
  EXPECT_GT(run.state.AOS[0], first + 3 * 3600);
}

}  // namespace
}  // namespace tletrack::display
