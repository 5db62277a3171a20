// The wide display on a real terminal (tmux, 160 by 50): the whole window,
// the keys, and the terminal given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/tmux_session.h"

namespace tletrack {
namespace {

using testing_support::TmuxSession;

const std::string kData = TLETRACK_SAMPLE_DATA;
const std::string kProgram = testing_support::Quoted(TLETRACK_EXE);
const std::string kWide = kProgram +
                          " better wide sun moon keps sample.tle station station.txt"
                          " --clock 2026-12-22T03:00:00Z";

#define SKIP_WITHOUT_TMUX() \
  if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed"

// Whether a captured screen (with its escapes) sets any text or background colour.
bool AnyColour(const std::string& screen) {
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(screen.begin(), screen.end(), sgr);
       it != std::sregex_iterator(); ++it) {
    std::string parameters = (*it)[1];
    std::size_t start = 0;
    while (start <= parameters.size()) {
      const std::size_t end = std::min(parameters.find(';', start), parameters.size());
      const std::string value = parameters.substr(start, end - start);
      const int n = value.empty() ? 0 : std::stoi(value);
      if ((n >= 30 && n <= 38) || (n >= 40 && n <= 48) || (n >= 90 && n <= 107)) return true;
      start = end + 1;
    }
  }
  return false;
}

TEST(WideTerminalTest, NoColorDrawsTableAndMapWithoutColours) {
  SKIP_WITHOUT_TMUX();
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "NO_COLOR=1" : "colours");
    TmuxSession session(kData,
                        std::string("env ") + (refused ? "NO_COLOR=1 " : "-u NO_COLOR ") +
                            "LC_ALL=C.UTF-8 " + kWide,
                        160, 50);
    ASSERT_TRUE(session.WaitForRow(1, "14 objects")) << session.Tmux("capture-pane -p -t main");
    EXPECT_EQ(AnyColour(session.Tmux("capture-pane -e -p -t main")), !refused);
    session.Keys("m");
    ASSERT_TRUE(session.WaitForRow(50, "m table"));
    EXPECT_EQ(AnyColour(session.Tmux("capture-pane -e -p -t main")), !refused);
    session.Keys("q");
    EXPECT_EQ(session.ExitLine(), "EXIT=0");
  }
}

TEST(WideTerminalTest, FillsTheWindowAndQGivesTheTerminalBack) {
  SKIP_WITHOUT_TMUX();
  TmuxSession session(kData, kWide, 160, 50);
  ASSERT_TRUE(session.WaitForRow(1, "14 objects")) << session.Tmux("capture-pane -p -t main");
  EXPECT_EQ(session.Query("#{alternate_on}"), "1");
  const std::vector<std::string> screen = session.Screen();
  EXPECT_NE(screen[0].find("station 52.2053N 0.1218E"), std::string::npos) << screen[0];
  EXPECT_NE(screen[0].find("SGP4/SDP4"), std::string::npos) << screen[0];
  EXPECT_NE(screen[1].find("Age d"), std::string::npos) << screen[1];
  EXPECT_NE(screen[2].find("Sun"), std::string::npos) << screen[2];
  // Whole names: the cut at "(" belongs to the 40-column table.
  EXPECT_NE(screen[4].find("ISS (ZARYA)"), std::string::npos) << screen[4];
  EXPECT_NE(screen[15].find("MOLNIYA 1-53"), std::string::npos) << screen[15];
  ASSERT_TRUE(session.WaitForRow(50, "? keys"));
  // A key of no meaning leaves it running; '?' shows the keys.
  session.Keys("x");
  session.Keys("'?'");
  ASSERT_TRUE(session.WaitForRow(50, "Home End move"));
  session.Keys("q");
  EXPECT_EQ(session.ExitLine(), "EXIT=0");
  EXPECT_EQ(session.Query("#{alternate_on}"), "0");
  EXPECT_EQ(session.Query("#{cursor_flag}"), "1");
}

TEST(WideTerminalTest, TypedSearchMovesTheCursorAndEscapeQuits) {
  SKIP_WITHOUT_TMUX();
  TmuxSession session(kData, kWide, 160, 50);
  ASSERT_TRUE(session.WaitForRow(1, "14 objects")) << session.Tmux("capture-pane -p -t main");
  session.Keys("/ m o l");
  ASSERT_TRUE(session.WaitForRow(16, ">14 MOLNIYA 1-53"))
      << session.Tmux("capture-pane -p -t main");
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForRow(50, "? keys"));
  session.Keys("Escape");
  EXPECT_EQ(session.ExitLine(), "EXIT=0");
  EXPECT_EQ(session.Query("#{alternate_on}"), "0");
}

TEST(WideTerminalTest, TheMapDrawsBrailleInAUtf8LocaleAndPlainCharactersOtherwise) {
  SKIP_WITHOUT_TMUX();
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "C");
    TmuxSession session(kData, std::string("env LC_ALL=") + (utf8 ? "C.UTF-8 " : "C ") + kWide, 160,
                        50);
    ASSERT_TRUE(session.WaitForRow(1, "14 objects")) << session.Tmux("capture-pane -p -t main");
    session.Keys("m");
    ASSERT_TRUE(session.WaitForRow(50, "m table")) << session.Tmux("capture-pane -p -t main");
    bool braille = false, land = false;
    for (const std::string& row : session.Screen()) {
      braille = braille || row.find("\xe2\xa0") != std::string::npos ||
                row.find("\xe2\xa1") != std::string::npos ||
                row.find("\xe2\xa3") != std::string::npos;
      land = land || row.find("....") != std::string::npos;
    }
    EXPECT_EQ(braille, utf8);
    EXPECT_EQ(land, !utf8);
    session.Keys("q");
    EXPECT_EQ(session.ExitLine(), "EXIT=0");
  }
}

}  // namespace
}  // namespace tletrack
