// The real program on a real terminal: tmux runs it, the tests read the
// screen and press keys.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/tmux_session.h"

namespace tletrack {
namespace {

using testing_support::TmuxSession;

const std::string kData = TLETRACK_SAMPLE_DATA;
const std::string kProgram = testing_support::Quoted(TLETRACK_EXE);
const std::string kSample =
    kProgram + " keps sample.tle station station.txt --clock 2026-12-22T03:00:00Z";
const char kFooter[] = "  Use arrows, page up/down to scroll.";

#define SKIP_WITHOUT_TMUX() \
  if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed"

std::string NameOf(const std::string& row) {
  std::string name = row.substr(0, std::min<std::size_t>(14, row.size()));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Ends the program with a key and checks that the terminal is given back.
void ExpectEndsCleanly(const TmuxSession& session, const std::string& key,
                       const std::string& exit) {
  session.Keys(key);
  EXPECT_EQ(session.ExitLine(), exit);
  EXPECT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      if (row == "PROMPT-BACK") return true;
    }
    return false;
  }));
  EXPECT_EQ(session.Query("#{alternate_on}"), "0");
  for (const std::string& row : session.Screen())
    EXPECT_EQ(row.find("Use arrows"), std::string::npos);
}

TEST(DisplayEndToEndTest, DrawsTheFrameAndLookAngleRows) {
  SKIP_WITHOUT_TMUX();
  TmuxSession session(kData, kSample + " better");
  ASSERT_TRUE(session.WaitForRow(16, kFooter)) << session.Tmux("capture-pane -p -t main");
  EXPECT_EQ(session.Query("#{alternate_on}"), "1");
  const std::vector<std::string> rows = session.Screen();
  EXPECT_EQ(rows[0], std::string(14, ' ') + "station.txt");  // 11 characters: column 15
  EXPECT_TRUE(std::regex_match(rows[1], std::regex("      Tue Dec 22 03:00:[0-9]{2} 2026 Z")))
      << rows[1];
  EXPECT_EQ(rows[2], "      SGP4/SDP4 Trackers in use.");
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[4], "Satellite      Elev.   Azim.      Range");
  EXPECT_EQ(rows[15], kFooter);
  // elevation 15-20, azimuth 22-28, range 29-40
  const std::regex look_angles(
      "ISS {11}[ -][ 0-9]{2}\\.[0-9]{2} [ 0-9]{4}\\.[0-9]{2} {1,10}[0-9]+\\.[0-9]");
  EXPECT_TRUE(std::regex_match(rows[5], look_angles)) << rows[5];
  EXPECT_EQ(rows[5].size(), 40u);
  EXPECT_EQ(NameOf(rows[6]), "HST");
  EXPECT_EQ(NameOf(rows[14]), "GOES 16");
  ExpectEndsCleanly(session, "Space", "EXIT=0");
}

TEST(DisplayEndToEndTest, LocalShowsTheClockInTheLocalZone) {
  SKIP_WITHOUT_TMUX();
  TmuxSession session(kData, "env TZ=XYZ-5:30 " + kSample + " --local");
  ASSERT_TRUE(session.WaitForRow(16, kFooter)) << session.Tmux("capture-pane -p -t main");
  const std::string clock = session.Screen()[1];
  EXPECT_TRUE(std::regex_match(clock, std::regex(" *Tue Dec 22 08:30:[0-9]{2} 2026 \\+05:30")))
      << clock;
  ExpectEndsCleanly(session, "Space", "EXIT=0");
}

TEST(DisplayEndToEndTest, ArrowPageAndLetterKeysScroll) {
  SKIP_WITHOUT_TMUX();
  // Sun, Moon and 12 satellites: the offset runs from 0 to 4.
  TmuxSession session(kData, kSample + " sun moon");
  ASSERT_TRUE(session.WaitForRow(7, "Moon")) << session.Tmux("capture-pane -p -t main");
  // The Moon is up: black on white (light grey); the Sun is not.
  std::istringstream attributes(session.Tmux("capture-pane -e -p -t main"));
  std::vector<std::string> coloured;
  for (std::string row; std::getline(attributes, row);) coloured.push_back(row);
  ASSERT_GE(coloured.size(), 7u);
  const std::string moon = coloured[6].substr(0, coloured[6].find("Moon"));
  EXPECT_NE(moon.find("\x1b[30m"), std::string::npos) << moon;
  EXPECT_NE(moon.find("\x1b[47m"), std::string::npos) << moon;
  EXPECT_EQ(coloured[5].find("47m"), std::string::npos) << coloured[5];
  struct Step {
    const char* key;
    const char* row6;
  };
  const Step steps[] = {
      {"Up", "Moon"},   {"PPage", "NOAA 19"}, {"Down", "HST"}, {"NPage", "Sun"}, {"H", "Moon"},
      {"I", "NOAA 19"}, {"P", "HST"},         {"Q", "Sun"},    {"Down", "Sun"},
  };
  for (const Step& step : steps) {
    session.Keys(step.key);
    EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      return rows.size() >= 6 && NameOf(rows[5]) == step.row6;
    })) << step.key
        << ": " << session.Row(6);
  }
  ExpectEndsCleanly(session, "x", "EXIT=0");
}

TEST(DisplayEndToEndTest, AosModeShowsTheNextRiseOfObjectsBelowTheHorizon) {
  SKIP_WITHOUT_TMUX();
  TmuxSession session(kData, kSample + " better aos");
  ASSERT_TRUE(session.WaitForRow(16, kFooter));
  ASSERT_TRUE(session.WaitForRow(14, " Z")) << session.Tmux("capture-pane -p -t main");
  const std::vector<std::string> rows = session.Screen();
  EXPECT_EQ(rows[3], "Satellite             Next AOS");
  EXPECT_EQ(rows[4], "               Elev.   Azim.      Range");
  // Cambridge never sees the HST: no rise within the day.
  EXPECT_EQ(rows[6], "HST           none within 24 h") << rows[6];
  EXPECT_TRUE(std::regex_match(rows[5], std::regex("ISS {11}Tue Dec 22 [0-9:]{8} 2026 Z")))
      << rows[5];
  EXPECT_EQ(rows[2], "      SGP4/SDP4 Trackers in use.");
  ExpectEndsCleanly(session, "Escape", "EXIT=0");
}

TEST(DisplayEndToEndTest, SignalsEndTheProgramAndGiveTheTerminalBack) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    const char* signal;  // for kill, or "" for the key
    const char* key;     // the key that sends it from the terminal
    const char* exit;
  };
  for (const Case& c : {Case{"", "C-c", "EXIT=130"}, Case{"", "'C-\\'", "EXIT=131"},
                        Case{"TERM", "", "EXIT=143"}, Case{"HUP", "", "EXIT=129"}}) {
    TmuxSession session(kData, kSample);
    ASSERT_TRUE(session.WaitForRow(16, kFooter));
    if (*c.signal == '\0') {
      ExpectEndsCleanly(session, c.key, c.exit);
    } else {
      ASSERT_FALSE(session.Pid().empty());
      testing_support::Output(std::string("kill -") + c.signal + " " + session.Pid());
      ExpectEndsCleanly(session, "", c.exit);
    }
  }
}

TEST(DisplayEndToEndTest, ATooSmallWindowShowsAMessageAndTheFrameReturnsWhenItGrows) {
  SKIP_WITHOUT_TMUX();
  TmuxSession session(kData, kSample);
  ASSERT_TRUE(session.WaitForRow(16, kFooter));
  session.Tmux("resize-window -t main -x 30 -y 12");
  EXPECT_TRUE(session.WaitForRow(1, "This window is too small"))
      << session.Tmux("capture-pane -p -t main");
  session.Tmux("resize-window -t main -x 80 -y 25");
  EXPECT_TRUE(session.WaitForRow(16, kFooter)) << session.Tmux("capture-pane -p -t main");
  EXPECT_TRUE(session.WaitForRow(6, "ISS"));
  ExpectEndsCleanly(session, "q", "EXIT=0");
}

TEST(DisplayEndToEndTest, StartingInATooSmallWindowWaitsForRoomBeforeDrawing) {
  SKIP_WITHOUT_TMUX();
  TmuxSession session(kData, kSample, 39, 16);
  EXPECT_TRUE(session.WaitForRow(1, "This window is too small"))
      << session.Tmux("capture-pane -p -t main");
  session.Tmux("resize-window -t main -x 40 -y 16");
  EXPECT_TRUE(session.WaitForRow(16, kFooter)) << session.Tmux("capture-pane -p -t main");
  EXPECT_EQ(session.Row(5), "Satellite      Elev.   Azim.      Range");
  ExpectEndsCleanly(session, "q", "EXIT=0");
}

TEST(DisplayEndToEndTest, ErrorsBeforeTheScreenIsSetUpGoToTheTerminalWithStatusTwo) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    std::string words;
    std::string message;
  };
  const Case cases[] = {
      {"keps missing.tle station station.txt",
       "tletrack: cannot open element file 'missing.tle': No such file or directory"},
      {"keps sample.tle </dev/null", "tletrack: no station file"},
      {"keps sample.tle station missing.txt </dev/null", "tletrack: no station file"},
  };
  for (const Case& c : cases) {
    TmuxSession session(kData, kProgram + " " + c.words);
    EXPECT_EQ(session.ExitLine(), "EXIT=2") << c.words;
    EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      for (const std::string& row : rows) {
        if (row.find(c.message) != std::string::npos) return true;
      }
      return false;
    })) << c.words;
    const std::string screen = session.Tmux("capture-pane -p -t main");
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
  }
}

TEST(DisplayEndToEndTest, AStationFileNameTypedAtThePromptIsUsed) {
  SKIP_WITHOUT_TMUX();
  TmuxSession session(kData, kSample + " station missing.txt");
  ASSERT_TRUE(session.WaitForRow(2, " Type name of station file:"))
      << session.Tmux("capture-pane -p -t main");
  EXPECT_EQ(session.Row(1), " Reading Keplerian data from sample.tle");
  session.Keys("station.txt Enter");
  EXPECT_TRUE(session.WaitForRow(16, kFooter));
  EXPECT_EQ(session.Row(1), std::string(14, ' ') + "station.txt");
  ExpectEndsCleanly(session, "Space", "EXIT=0");
}

}  // namespace
}  // namespace tletrack

namespace tletrack {
namespace {

// The geostationary GOES 16 hangs still in the sky: the display's row for it
// must be what --once writes with the same station, geodetic and apparent.
TEST(DisplayEndToEndTest, GeodeticStationAndRefractionReachTheScreen) {
  SKIP_WITHOUT_TMUX();
  const std::string clock = "2026-12-22T03:00:00Z";
  const auto once = testing_support::RunProgram({"--once", "keps", kData + "/sample.tle", "station",
                                                 kData + "/station.txt", "better", "geodetic",
                                                 "--refraction", "--clock", clock});
  ASSERT_EQ(once.status, 0) << once.err;
  const auto plain =
      testing_support::RunProgram({"--once", "keps", kData + "/sample.tle", "station",
                                   kData + "/station.txt", "better", "--clock", clock});
  std::string expected, spherical;
  for (const std::string& line : testing_support::Lines(once.out))
    if (line.rfind("GOES 16", 0) == 0) expected = line.substr(0, 21);
  for (const std::string& line : testing_support::Lines(plain.out))
    if (line.rfind("GOES 16", 0) == 0) spherical = line.substr(0, 21);
  ASSERT_FALSE(expected.empty()) << once.out;
  EXPECT_NE(expected, spherical);

  TmuxSession session(kData, kSample + " better geodetic --refraction");
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      if (row.rfind("GOES 16", 0) == 0) return row.substr(0, 21) == expected;
    }
    return false;
  })) << expected
      << "\n"
      << session.Tmux("capture-pane -p -t main");
  ExpectEndsCleanly(session, "x", "EXIT=0");
}

}  // namespace
}  // namespace tletrack
