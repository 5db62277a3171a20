// Names beyond ASCII: one column per character wherever a width is imposed,
// '?' for bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "display/memory_console.h"
#include "output/table_rows.h"
#include "support/run_program.h"
#include "support/temp_file.h"
#include "support/tmux_session.h"
#include "tletrack.h"

namespace tletrack::display {
namespace {

// A good look of `azimuth` and `elevation` degrees.
Look Seen(double azimuth, double elevation, double range) {
  return {EvaluationStatus::ok, azimuth * kDegree, elevation * kDegree, range, 0};
}

using namespace cli;

ZvSatelliteData Named(const std::string& name) {
  ZvSatelliteData record{};
  std::snprintf(record.name, sizeof record.name, "%s", name.c_str());
  record.x = 7000;
  record.GeodeticAltitude = 500;
  return record;
}

// Characters of a UTF-8 text (each byte that is not part of one counts one).
std::size_t Characters(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xc0) != 0x80;
  return n;
}

TEST(Utf8Names, RowsCutNamesAtCharacterBoundariesAndCountOneColumnEach) {
  // Fourteen characters of 1 to 4 bytes, then more.
  const std::string name =
      "\xC3\x89TOILE-\xE2\x98\x85-\xF0\x9F\x9B\xB0"
      "ABCD"
      "\xC3\xA9XYZ";
  const std::string row = TableRow(Named(name), Seen(10, 20, 1000), TableMode::look_angles, 0);
  EXPECT_EQ(Characters(row), 40u);
  EXPECT_NE(row.find(" 20.00"), std::string::npos) << row;
  EXPECT_EQ(row.substr(0, 21),
            "\xC3\x89TOILE-\xE2\x98\x85-\xF0\x9F\x9B\xB0"
            "ABCD ");
  const std::string subsat = TableRow(Named(name), Seen(10, -20, 1000), TableMode::subsat, 0);
  EXPECT_EQ(Characters(subsat), 40u);
  EXPECT_EQ(subsat.substr(0, 20),
            "\xC3\x89TOILE-\xE2\x98\x85-\xF0\x9F\x9B\xB0"
            "ABC ");
}

TEST(Utf8Names, BytesThatAreNotUtf8ShowAsQuestionMarks) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"A\xFF"
       "B",
       "A?B"},
      {"\xC3", "?"},  // cut short
      {"\xE2\x98"
       "X",
       "??X"},                  // a lead byte without its last byte
      {"\xC0\xAF", "??"},       // overlong
      {"\xED\xA0\x80", "???"},  // a surrogate
      {"\xC2\x85"
       "Z",
       "?Z"},  // a C1 control: one character, not shown
      {"TAB\tEND", "TAB END"},
  };
  for (const Case& c : cases) {
    const std::string row = TableRow(Named(c.name), Seen(10, 20, 1000), TableMode::look_angles, 0);
    EXPECT_EQ(row.substr(0, c.shown.size()), c.shown) << c.name;
    EXPECT_EQ(Characters(row), 40u) << c.name;
    EXPECT_EQ(CutToCharacters(c.name, 2), c.shown.substr(0, 2));
  }
}

TEST(Utf8Names, TheConsolePutsOneCharacterInEachCell) {
  MemoryConsole screen(20, 3);
  screen.window(1, 1, 20, 3);
  screen.cprintf("%s", "\xC3\x89T\xFF\xE2\x98\x85!");
  EXPECT_EQ(screen.Text(1, 1, 5), "\xC3\x89T?\xE2\x98\x85!");
  EXPECT_EQ(screen.At(6, 1).c, ' ');
}

TEST(Utf8Names, OnceTextCutsAtCharactersAndJsonKeepsTheWholeName) {
  const std::string name = "\xC3\x89TOILE-\xE2\x98\x85 EXPLORATEUR";
  const testing_support::TempFile keps(
      name + "\n" +
      "1 25544U 98067A   26355.98049212  .00002078  00000-0  38550-4 0  9998\n"
      "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614\n");
  const std::string station = std::string(TLETRACK_SAMPLE_DATA) + "/station.txt";
  const auto text = testing_support::RunProgram(
      {"--once", "keps", keps.path(), "station", station, "--clock", "2026-12-22T03:00:00Z"});
  ASSERT_EQ(text.status, 0) << text.err;
  const auto lines = testing_support::Lines(text.out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5].substr(0, 17), "\xC3\x89TOILE-\xE2\x98\x85 EXPLO");
  EXPECT_EQ(Characters(lines[5].substr(0, lines[5].find(" *"))), 40u);
  const auto json =
      testing_support::RunProgram({"--once", "keps", keps.path(), "station", station, "--clock",
                                   "2026-12-22T03:00:00Z", "--format", "json"});
  EXPECT_NE(json.out.find("\"name\": \"" + name + "\""), std::string::npos) << json.out;
}

TEST(Utf8Names, TheDisplayDrawsEachCharacterInOneColumnOnAUtf8Terminal) {
  if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const testing_support::TempFile keps(
      "\xC3\x89TOILE-\xE2\x98\x85 EXPLORATEUR\n"
      "1 25544U 98067A   26355.98049212  .00002078  00000-0  38550-4 0  9998\n"
      "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614\n"
      "BAD\xFF"
      "BYTE\n"
      "1 25544U 98067A   26355.98049212  .00002078  00000-0  38550-4 0  9998\n"
      "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614\n");
  const std::string program = testing_support::Quoted(TLETRACK_EXE);
  testing_support::TmuxSession session(TLETRACK_SAMPLE_DATA,
                                       "env LC_ALL=C.UTF-8 " + program + " keps " + keps.path() +
                                           " station station.txt --clock 2026-12-22T03:00:00Z");
  ASSERT_TRUE(session.WaitForRow(7, "BAD?BYTE")) << session.Tmux("capture-pane -p -t main");
  const std::string row = session.Row(6);
  EXPECT_EQ(row.substr(0, 17), "\xC3\x89TOILE-\xE2\x98\x85 EXPLO") << row;
  EXPECT_EQ(Characters(row), 40u) << row;
  session.Keys("x");
}

}  // namespace
}  // namespace tletrack::display
