// The full-window display on the in-memory console: the columns each width
// holds, reflowing on resize, the orders, the search and the keys.
#include "display/wide_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/memory_console.h"
#include "input/tracked_objects.h"
#include "options/options.h"
#include "support/evaluated.h"
#include "support/independent_look.h"

namespace tletrack::display {
namespace {

constexpr double kRadians = 0.017453292519943295;
constexpr std::int64_t kDecember22 = 1797908400;  // 2026-12-22T03:00:00Z
constexpr int kMaxWaits = 40;
constexpr int kRunaway = 99;
constexpr int kDown = 80, kUp = 72, kPageDown = 81, kPageUp = 73, kHome = 71, kEnd = 79;

// Cambridge, as data/station.txt, on the ellipsoid.
Station Cambridge() {
  return {52.2053 * kRadians, 0.1218 * kRadians, 0.020, StationModel::spherical};
}

std::vector<ZvSatelliteData> Sample(bool sun_and_moon) {
  cli::Options options;
  options.keps_file = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
  options.tracker_quality = 1;
  options.sun = options.moon = sun_and_moon;
  std::vector<ZvSatelliteData> records;
  std::string error;
  EXPECT_TRUE(cli::LoadTrackedObjects(options, &records, &error)) << error;
  return records;
}

struct WideRun {
  std::vector<ZvSatelliteData> records;
  WideRows rows;
  WideSettings settings;
  MemoryConsole screen;
  std::int64_t now = kDecember22;
  std::vector<MemoryConsole> snapshots;  // the screen at each wait
  LoopEnd end = -1;

  WideRun(int columns, int height, bool sun_and_moon = true)
      : records(Sample(sun_and_moon)),
        rows(records, cli::ObserverOf(Cambridge(), true, false)),
        screen(columns, height) {
    settings.station = "station";
    settings.coordinates = "52.2053N 0.1218E";
    settings.family = "SGP4/SDP4";
  }

  // `on_wait` gets the number of the wait (1, 2, ...): it may press keys,
  // resize the screen or move the clock.
  void Go(const std::function<void(WideRun&, int)>& on_wait) {
    int waits = 0;
    screen.on_wait = [&](MemoryConsole& console, int) {
      snapshots.push_back(console);
      if (++waits > kMaxWaits) console.RaiseStopSignal(kRunaway);
      on_wait(*this, waits);
    };
    end = RunWideDisplay(screen, rows, settings, [this] { return now; });
  }
};

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// The cell under `label` on `row`. Every column but the name's ends where
// its label ends and starts after the previous label; the name starts where
// its label starts and is as wide as the sample's longest name.
constexpr std::size_t kNameWidth = 12;  // "MOLNIYA 1-53"
std::string Field(const MemoryConsole& screen, int row, const std::string& label) {
  const std::string labels = screen.RowText(2);
  const std::size_t found = labels.find(" " + label);
  if (found == std::string::npos) return "<no column " + label + ">";
  const std::size_t at = found + 1;
  const std::string text = screen.RowText(row);
  if (label == "Name") return Trimmed(text.substr(at, kNameWidth));
  std::size_t start = at;
  while (start > 1 && labels[start - 1] == ' ') --start;
  const std::size_t name = labels.find(" Name") + 1;
  if (at > name) start = std::max(start, name + kNameWidth);
  const std::size_t end = at + label.size();
  return Trimmed(text.substr(start, end - start));
}

// Rows of the table, from row 3 to the last one with a number.
std::vector<int> TableRows(const MemoryConsole& screen) {
  std::vector<int> rows;
  for (int row = 3; row < screen.Rows(); ++row) {
    if (Trimmed(screen.RowText(row)).empty()) break;
    rows.push_back(row);
  }
  return rows;
}

// The record of the row's name among the stored ones.
const ZvSatelliteData* RecordNamed(const std::vector<ZvSatelliteData>& records, std::int64_t t,
                                   const std::string& name) {
  for (const ZvSatelliteData& record : records) {
    if (testing_support::ViewpointAt(record, t).name == name) return &record;
  }
  return nullptr;
}

std::string CursorName(const MemoryConsole& screen) {
  for (int row : TableRows(screen)) {
    if (screen.RowText(row)[0] == '>') return Field(screen, row, "Name");
  }
  return "<no cursor>";
}

TEST(WideDisplayTest, ShowsTheColumnsEachWidthHoldsWithTheStationsLook) {
  struct Case {
    int width;
    std::vector<std::string> shown;
    std::string first_missing;  // empty: every column fits
  };
  const std::vector<std::string> narrow = {"#", "Name", "Azim.", "Elev."};
  std::vector<std::string> medium = narrow;
  medium.insert(medium.end(), {"Range km", "Rate km/s", "Lat.", "Lon.", "Height km"});
  std::vector<std::string> wide = medium;
  wide.insert(wide.end(), {"Next AOS", "Countdown", "Max el.", "Visible"});
  std::vector<std::string> widest = wide;
  widest.push_back("Age d");
  for (const Case& c : {Case{40, narrow, "Range"}, Case{80, medium, "Next AOS"},
                        Case{120, wide, "Age d"}, Case{160, widest, ""}}) {
    SCOPED_TRACE(c.width);
    WideRun run(c.width, 25);
    run.Go([](WideRun& r, int) { r.screen.PressKeys({'q'}); });
    ASSERT_EQ(run.end, 0);
    const MemoryConsole& screen = run.snapshots.front();
    const std::string labels = screen.RowText(2);
    std::size_t after = 0;
    for (const std::string& label : c.shown) {
      const std::size_t at = labels.find(label, after);
      ASSERT_NE(at, std::string::npos) << label << " in '" << labels << "'";
      after = at + label.size();
    }
    if (!c.first_missing.empty()) {
      EXPECT_EQ(labels.find(c.first_missing), std::string::npos) << labels;
    }
    // Every row, its number, and what an independent look from the station gives.
    const std::vector<int> rows = TableRows(screen);
    ASSERT_EQ(rows.size(), 14u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(Field(screen, rows[i], "#"), std::to_string(i + 1));
      const std::string name = Field(screen, rows[i], "Name");
      const ZvSatelliteData* record = RecordNamed(run.records, run.now, name);
      ASSERT_NE(record, nullptr) << name;
      const ZvSatelliteData e = testing_support::ViewpointAt(*record, run.now);
      const auto look = testing_support::IndependentLook(
          Cambridge().latitude, Cambridge().longitude, Cambridge().height, e);
      EXPECT_NEAR(std::stod(Field(screen, rows[i], "Elev.")), look.elevation / kRadians, 0.0051)
          << name;
      double azimuth = look.azimuth / kRadians;
      if (azimuth < 0) azimuth += 360;
      EXPECT_NEAR(std::stod(Field(screen, rows[i], "Azim.")), azimuth, 0.0051) << name;
      if (c.width >= 80) {
        EXPECT_NEAR(std::stod(Field(screen, rows[i], "Range km")), look.range,
                    0.051 + 1e-9 * look.range)
            << name;
      }
    }
  }
}

TEST(WideDisplayTest, AWindowThatChangesSizeGetsAsManyRowsAndColumnsAsItHolds) {
  WideRun run(80, 10);
  run.Go([](WideRun& r, int wait) {
    if (wait == 1) r.screen.Resize(160, 20);
    if (wait == 2) r.screen.Resize(40, 8);
    if (wait == 3) r.screen.PressKeys({'q'});
  });
  ASSERT_EQ(run.end, 0);
  ASSERT_EQ(run.snapshots.size(), 3u);
  struct Expected {
    int rows;                // table rows shown
    const char* last_label;  // the widest column shown
    const char* missing;     // the next, which does not fit
  };
  const Expected expected[] = {
      {7, "Height km", "Next AOS"}, {14, "Age d", ""}, {5, "Elev.", "Range"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const MemoryConsole& screen = run.snapshots[i];
    const std::vector<int> rows = TableRows(screen);
    ASSERT_EQ(static_cast<int>(rows.size()), expected[i].rows);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(Field(screen, rows[k], "#"), std::to_string(k + 1));
    }
    EXPECT_NE(screen.RowText(2).find(expected[i].last_label), std::string::npos);
    if (expected[i].missing[0] != '\0') {
      EXPECT_EQ(screen.RowText(2).find(expected[i].missing), std::string::npos);
    }
    // The footer on the last row, the header on the first.
    EXPECT_EQ(screen.RowText(screen.Rows()).rfind(" ? keys", 0), 0u)
        << screen.RowText(screen.Rows());
    EXPECT_NE(screen.RowText(1).find("14 objects"), std::string::npos) << screen.RowText(1);
  }
}

std::int64_t CountdownSeconds(const std::string& text) {
  // "in 12:34", "LOS 1:02:03": the last field's parts.
  std::int64_t seconds = 0;
  std::int64_t part = 0;
  for (char c : text.substr(text.find(' ') + 1)) {
    if (c == ':') {
      seconds = seconds * 60 + part;
      part = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      part = part * 10 + (c - '0');
    }
  }
  return seconds * 60 + part;
}

std::string Folded(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(WideDisplayTest, EachPressOfSShowsTheNextOrderAndTheRowsFollowIt) {
  WideRun run(160, 20);
  run.Go([](WideRun& r, int wait) { r.screen.PressKeys({wait <= 4 ? 's' : 'q'}); });
  ASSERT_EQ(run.end, 0);
  ASSERT_EQ(run.snapshots.size(), 5u);
  const char* orders[] = {"catalogue", "elevation", "next AOS", "name", "catalogue"};
  for (std::size_t i = 0; i < 5; ++i) {
    const MemoryConsole& screen = run.snapshots[i];
    SCOPED_TRACE(orders[i]);
    EXPECT_NE(screen.RowText(20).find(std::string("order: ") + orders[i]), std::string::npos)
        << screen.RowText(20);
    const std::vector<int> rows = TableRows(screen);
    ASSERT_EQ(rows.size(), 14u);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(Field(screen, rows[k], "#"), std::to_string(k + 1));
      names.push_back(Field(screen, rows[k], "Name"));
    }
    if (i == 0 || i == 4) {
      const std::vector<std::string> file = {
          "Sun",  "Moon",    "ISS",   "HST",         "NOAA 19", "NOAA 18",     "TERRA",
          "AQUA", "METOP-A", "SWIFT", "GPS BIIF-12", "GOES 16", "METEOSAT-11", "MOLNIYA 1-53"};
      EXPECT_EQ(names, file);
    } else if (i == 1) {
      bool seen_below = false;
      for (std::size_t k = 0; k < rows.size(); ++k) {
        const double el = std::stod(Field(screen, rows[k], "Elev."));
        if (k > 0) {
          EXPECT_LE(el, std::stod(Field(screen, rows[k - 1], "Elev."))) << names[k];
        }
        // Those up are the highlighted rows, and come first.
        const bool up = el > 0;
        if (!up) seen_below = true;
        EXPECT_FALSE(up && seen_below) << names[k];
      }
      EXPECT_GT(std::stod(Field(screen, rows[0], "Elev.")), 0);
    } else if (i == 2) {
      // Passes under way by their set, then rises soonest first, then none.
      int stage = 0;  // 0 setting, 1 rising, 2 no rise within the day
      std::int64_t previous = -1;
      for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string countdown = Field(screen, rows[k], "Countdown");
        const std::string next = Field(screen, rows[k], "Next AOS");
        const int here = countdown.rfind("LOS", 0) == 0 ? 0 : countdown.rfind("in", 0) == 0 ? 1 : 2;
        ASSERT_GE(here, stage) << names[k] << ": " << countdown;
        if (here != stage) previous = -1;
        stage = here;
        if (here == 1 || countdown.find(':') != std::string::npos) {
          const std::int64_t seconds = CountdownSeconds(countdown);
          EXPECT_GE(seconds, previous) << names[k] << ": " << countdown;
          previous = seconds;
        }
        if (here == 2) {
          EXPECT_EQ(next, "none 24 h") << names[k];
        }
      }
      EXPECT_EQ(stage, 2);
    } else {
      for (std::size_t k = 1; k < names.size(); ++k) {
        EXPECT_LE(Folded(names[k - 1]), Folded(names[k]));
      }
    }
  }
}

TEST(WideDisplayTest, SearchMovesTheCursorAsOneTypesEnterKeepsEscapeCancelsAndNFindsTheNext) {
  // Seven table rows: the search must scroll to reach the last objects.
  WideRun run(80, 10);
  const std::vector<std::vector<int>> keys = {
      {'/', 'm', 'o'},  // Moon, the first name with "mo"
      {'l'},            // MOLNIYA 1-53, the last object
      {8},              // back to "mo": the Moon
      {'\r'},           // kept
      {'/', 'N', 'o', 'A', '\r'},
      {'n'},  // NOAA 18
      {'n'},  // round again to NOAA 19
      {'/', 'i', 's', 's'},
      {27},  // cancelled: back on NOAA 19
      {'/', 'z', 'z'},
      {27},
      {'q'},
  };
  run.Go([&](WideRun& r, int wait) {
    if (wait <= static_cast<int>(keys.size())) r.screen.PressKeys(keys[wait - 1]);
  });
  ASSERT_EQ(run.end, 0);
  const std::vector<std::string> cursor = {"Sun",  "Moon",    "MOLNIYA 1-53", "Moon",
                                           "Moon", "NOAA 19", "NOAA 18",      "NOAA 19",
                                           "ISS",  "NOAA 19", "NOAA 19",      "NOAA 19"};
  ASSERT_EQ(run.snapshots.size(), cursor.size());
  for (std::size_t i = 0; i < cursor.size(); ++i) {
    EXPECT_EQ(CursorName(run.snapshots[i]), cursor[i]) << "after key set " << i;
  }
  EXPECT_EQ(run.snapshots[1].RowText(10).rfind(" Find: mo_", 0), 0u)
      << run.snapshots[1].RowText(10);
  EXPECT_EQ(run.snapshots[4].RowText(10).rfind(" ? keys", 0), 0u);
  // The last object is on the last table row once the search reaches it.
  EXPECT_EQ(run.snapshots[2].RowText(9)[0], '>');
  EXPECT_NE(run.snapshots[10].RowText(10).find("(no match)"), std::string::npos)
      << run.snapshots[10].RowText(10);
}

TEST(WideDisplayTest, ArrowsAndPageKeysMoveTheWayTheyPointAndOtherKeysDoNothing) {
  WideRun run(80, 10);  // seven rows
  const std::vector<std::vector<int>> keys = {
      {0, kDown},     {0, kDown},     {0, kPageDown},  {0, kPageUp}, {0, kEnd},
      {0, kUp},       {0, kHome},     {'x', 'h', 'z'}, {'?'},        {'\t'},
      {0, kPageDown}, {0, kPageDown}, {'q'},
  };
  run.Go([&](WideRun& r, int wait) {
    if (wait <= static_cast<int>(keys.size())) r.screen.PressKeys(keys[wait - 1]);
  });
  ASSERT_EQ(run.end, 0);
  // The place of the cursor and of the first row shown, after each key.
  struct Expected {
    int cursor, first;
  };
  const std::vector<Expected> expected = {{1, 1}, {2, 1}, {3, 1}, {10, 8}, {3, 1}, {14, 8}, {13, 8},
                                          {1, 1}, {1, 1}, {1, 1}, {1, 1},  {8, 8}, {14, 8}};
  ASSERT_EQ(run.snapshots.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const MemoryConsole& screen = run.snapshots[i];
    EXPECT_EQ(Field(screen, 3, "#"), std::to_string(expected[i].first));
    int cursor = 0;
    for (int row : TableRows(screen)) {
      if (screen.RowText(row)[0] == '>') cursor = std::stoi(Field(screen, row, "#"));
    }
    EXPECT_EQ(cursor, expected[i].cursor);
  }
  EXPECT_NE(run.snapshots[9].RowText(10).find("Home End move"), std::string::npos);
  EXPECT_EQ(run.snapshots[10].RowText(10).rfind(" ? keys", 0), 0u);
}

TEST(WideDisplayTest, EscapeQuitsAndAStopSignalEndsWithItsNumber) {
  WideRun escape(80, 10);
  escape.Go([](WideRun& r, int) { r.screen.PressKeys({27}); });
  EXPECT_EQ(escape.end, 0);
  EXPECT_EQ(escape.snapshots.size(), 1u);
  WideRun signal(80, 10);
  signal.Go([](WideRun& r, int wait) {
    if (wait == 2) r.screen.RaiseStopSignal(15);
  });
  EXPECT_EQ(signal.end, 15);
}

TEST(WideDisplayTest, ALongNameEndsInAnEllipsisOrATildeWithoutUnicode) {
  for (const bool unicode : {true, false}) {
    WideRun run(80, 20);
    run.screen.unicode = unicode;
    std::snprintf(run.records[5].name, sizeof run.records[5].name, "%s",
                  "A NAME OF TWENTY-NINE LETTERS");
    WideRows rows(run.records, cli::ObserverOf(Cambridge(), true, false));
    MemoryConsole& screen = run.screen;
    int waits = 0;
    screen.on_wait = [&](MemoryConsole& console, int) {
      if (++waits == 1) console.PressKeys({'q'});
    };
    RunWideDisplay(screen, rows, run.settings, [&] { return run.now; });
    EXPECT_EQ(screen.Text(8, 5, 28),
              std::string("A NAME OF TWENTY-NINE L") + (unicode ? "\u2026" : "~"));
  }
}

TEST(WideDisplayTest, TheClockTurnsTheCountdownsAndTheHeader) {
  WideRun run(160, 20);
  run.Go([](WideRun& r, int wait) {
    if (wait == 1) r.now += 60;
    if (wait == 2) r.screen.PressKeys({'q'});
  });
  ASSERT_EQ(run.snapshots.size(), 2u);
  EXPECT_NE(run.snapshots[0].RowText(1).find("2026-12-22 03:00:00 UTC"), std::string::npos)
      << run.snapshots[0].RowText(1);
  EXPECT_NE(run.snapshots[1].RowText(1).find("2026-12-22 03:01:00 UTC"), std::string::npos);
  for (int row : TableRows(run.snapshots[0])) {
    const std::string before = Field(run.snapshots[0], row, "Countdown");
    const std::string after = Field(run.snapshots[1], row, "Countdown");
    if (before.find(':') == std::string::npos) continue;
    EXPECT_EQ(CountdownSeconds(before) - CountdownSeconds(after), 60) << before << " " << after;
  }
}

TEST(WideDisplayTest, TheMapMarksEachObjectUpWithItsNumberAtItsSubSatellitePoint) {
  WideRun run(160, 50);
  run.Go([](WideRun& r, int wait) {
    if (wait == 1) r.screen.PressKeys({'m'});
    if (wait == 2) r.screen.PressKeys({'m'});
    if (wait == 3) r.screen.PressKeys({'q'});
  });
  ASSERT_EQ(run.snapshots.size(), 3u);
  const MemoryConsole& map = run.snapshots[1];
  EXPECT_NE(map.RowText(50).find("m table"), std::string::npos) << map.RowText(50);
  // 160 columns hold a world of 160 by 40 cells, centred in rows 2 to 49.
  const int left = 1, top = 6, columns = 160, rows = 40;
  int up = 0;
  for (std::size_t i = 0; i < run.records.size(); ++i) {
    const ZvSatelliteData e = testing_support::ViewpointAt(run.records[i], run.now);
    const auto look = testing_support::IndependentLook(Cambridge().latitude, Cambridge().longitude,
                                                       Cambridge().height, e);
    // The Sun, the first object, carries the cursor: it is marked wherever it is.
    if (look.elevation <= 0 && i != 0) continue;
    ++up;
    const double lat = e.GeodeticLat / kRadians, lon = std::remainder(e.lon / kRadians, 360.0);
    const int column = left + static_cast<int>(std::floor((lon + 180) / 360 * columns));
    const int row = top + static_cast<int>(std::floor((90 - lat) / 180 * rows));
    const std::string label = std::to_string(i + 1);
    EXPECT_EQ(map.Text(row, column, column + static_cast<int>(label.size()) - 1), label)
        << e.name << " at " << lat << ", " << lon;
  }
  EXPECT_GE(up, 4);
  // The station, Cambridge, on the meridian's cell.
  EXPECT_EQ(map.Text(top + static_cast<int>((90 - 52.2053) / 180 * rows), left + 80, left + 80),
            "+");
  // Back to the table.
  EXPECT_NE(run.snapshots[2].RowText(2).find("Azim."), std::string::npos);
}

}  // namespace
}  // namespace tletrack::display
