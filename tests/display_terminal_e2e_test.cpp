// What the display makes of the user's terminal: NO_COLOR, and terminals
// that cannot hold it. tmux is the terminal; `env` sets what the user would.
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
// At this clock GOES 16 stands just above the horizon: its row is highlighted.
const std::string kWords = " keps sample.tle station station.txt --clock 2026-12-22T03:00:00Z";
const char kFooter[] = "  Use arrows, page up/down to scroll.";

#define SKIP_WITHOUT_TMUX() \
  if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed"

// The parameters of every SGR sequence on a captured line, in order.
std::vector<int> Renditions(const std::string& line) {
  std::vector<int> values;
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), sgr); it != std::sregex_iterator();
       ++it) {
    const std::string parameters = (*it)[1];
    std::size_t start = 0;
    for (;;) {
      const std::size_t semicolon = parameters.find(';', start);
      const std::string value = parameters.substr(start, semicolon - start);
      values.push_back(value.empty() ? 0 : std::stoi(value));
      if (semicolon == std::string::npos) break;
      start = semicolon + 1;
    }
  }
  return values;
}

bool IsColour(int value) {
  return (value >= 30 && value <= 38) || (value >= 40 && value <= 48) ||
         (value >= 90 && value <= 97) || (value >= 100 && value <= 107);
}

TEST(DisplayTerminalTest, NoColorSetAndNotEmptyDrawsWithoutColoursAndHighlightsInReverse) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    const char* environment;
    bool colours;
  };
  for (const Case c : {Case{"-u NO_COLOR", true}, Case{"NO_COLOR=", true},
                       Case{"NO_COLOR=1", false}, Case{"NO_COLOR=no", false}}) {
    SCOPED_TRACE(c.environment);
    TmuxSession session(kData, std::string("env ") + c.environment + " " + kProgram + kWords);
    ASSERT_TRUE(session.WaitForRow(16, kFooter)) << session.Tmux("capture-pane -p -t main");
    const std::vector<std::string> lines =
        testing_support::Lines(session.Tmux("capture-pane -e -p -t main"));
    bool any_colour = false;
    for (const std::string& line : lines) {
      for (int value : Renditions(line)) any_colour = any_colour || IsColour(value);
    }
    EXPECT_EQ(any_colour, c.colours);
    std::string goes;
    for (const std::string& line : lines) {
      if (line.find("GOES 16") != std::string::npos) goes = line;
    }
    ASSERT_FALSE(goes.empty());
    const std::vector<int> before = Renditions(goes.substr(0, goes.find("GOES 16")));
    const bool reverse = std::find(before.begin(), before.end(), 7) != before.end();
    EXPECT_EQ(reverse, !c.colours) << testing_support::Quoted(goes);
    session.Keys("Space");
    EXPECT_EQ(session.ExitLine(), "EXIT=0");
  }
}

TEST(DisplayTerminalTest, ATerminalThatCannotHoldTheDisplayGetsOneLineAndStatusTwo) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    const char* environment;
    const char* message;
  };
  const Case cases[] = {
      {"TERM=dumb", "tletrack: the terminal cannot place the cursor for the display: TERM=dumb"},
      {"TERM=no-such-terminal", "tletrack: unknown terminal type: TERM=no-such-terminal"},
      {"TERM=", "tletrack: no terminal type for the display: TERM is not set"},
      {"-u TERM", "tletrack: no terminal type for the display: TERM is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    TmuxSession session(kData, std::string("env ") + c.environment + " " + kProgram + kWords);
    EXPECT_EQ(session.ExitLine(), "EXIT=2");
    ASSERT_TRUE(session.WaitForRow(2, "PROMPT-BACK")) << session.Tmux("capture-pane -p -t main");
    // Said before anything else, on a screen never taken.
    EXPECT_EQ(session.Row(1), c.message);
    EXPECT_EQ(session.Query("#{alternate_on}"), "0");
  }
}

}  // namespace
}  // namespace tletrack
