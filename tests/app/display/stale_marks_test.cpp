// The display marks the rows of element sets far from its clock with a "~"
// before the name, and its footer says once what the mark means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/memory_console.h"
#include "display/screen_frame.h"
#include "output/table_rows.h"
#include "support/run_program.h"
#include "support/tmux_session.h"

namespace tletrack::display {
namespace {

using testing_support::TmuxSession;

TEST(StaleMarks, TheFooterExplainsTheMarkWithinTheHintsColumns) {
  EXPECT_EQ(cli::StaleFooter(14), " ~ elements >14 days old; arrows scroll");
  EXPECT_EQ(cli::StaleFooter(7), " ~ elements >7 days old; arrows scroll");
  // No room for the keys: the meaning of the mark stays.
  EXPECT_EQ(cli::StaleFooter(123456.5), "~ elements >123456 days old");
  for (const double days : {1.0, 14.0, 99.5, 1e6}) {
    EXPECT_LE(cli::StaleFooter(days).size(), 39u) << days;
  }
  MemoryConsole screen;
  cli::Frame frame{"s", cli::TrackerLine(0), cli::TableMode::look_angles};
  frame.footer_note = cli::StaleFooter(14);
  DrawFrame(screen, frame);
  EXPECT_EQ(screen.Text(16, 1, 40), " ~ elements >14 days old; arrows scroll ");
}

TEST(StaleMarks, TheMarkGoesBeforeTheNameAndKeepsTheBuffer) {
  ZvSatelliteData record{};
  std::snprintf(record.name, sizeof record.name, "%s", "ISS");
  cli::MarkStale(&record);
  EXPECT_STREQ(record.name, "~ISS");
  std::string longest(sizeof record.name - 1, 'x');
  std::snprintf(record.name, sizeof record.name, "%s", longest.c_str());
  cli::MarkStale(&record);
  EXPECT_EQ(std::string(record.name), "~" + longest.substr(1));
}

const std::string kData = TLETRACK_SAMPLE_DATA;
const std::string kProgram = testing_support::Quoted(TLETRACK_EXE);

TEST(StaleMarks, TheDisplayMarksTheRowsOfStaleSetsOnly) {
  if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* words;
    bool stale;
  };
  // The sample's epochs are on 21 December 2026.
  for (const Case& c : {Case{"--clock 2027-02-01T03:00:00Z", true},
                        Case{"--clock 2027-02-01T03:00:00Z --max-element-age 60", false},
                        Case{"--clock 2026-12-22T03:00:00Z", false}}) {
    SCOPED_TRACE(c.words);
    TmuxSession session(kData, kProgram + " keps sample.tle station station.txt " + c.words);
    ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
      return rows.size() > 15 && rows[4].rfind("Satellite", 0) == 0 && !rows[14].empty();
    })) << session.Tmux("capture-pane -p -t main");
    const std::vector<std::string> rows = session.Screen();
    for (int row = 5; row <= 14; ++row) {
      EXPECT_EQ(rows[row][0] == '~', c.stale) << rows[row];
    }
    EXPECT_EQ(rows[5].rfind(c.stale ? "~ISS " : "ISS ", 0), 0u) << rows[5];
    EXPECT_EQ(rows[15], c.stale ? " ~ elements >14 days old; arrows scroll"
                                : "  Use arrows, page up/down to scroll.")
        << rows[15];
    session.Keys("q");
    EXPECT_EQ(session.ExitLine(), "EXIT=0");
  }
}

}  // namespace
}  // namespace tletrack::display
