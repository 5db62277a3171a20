/*
 * Draws the fixed parts of the display, such as headers, clock line, footer and messages, onto a
 * MemoryConsole and compares text, columns and colours cell by cell. DrawFrame lays out everything
 * except the clock line, which DrawClockLine adds afterwards. The last test holds FrameLines,
 * which produces the same rows as plain strings, to what the two drawing calls leave on the
 * screen, so a change to one has to be matched in the other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/memory_console.h"
#include "display/screen_frame.h"

namespace tletrack::display {
namespace {

using namespace cli;

// Columns first..last of a row hold `text` in these colours.
void ExpectCells(const MemoryConsole& screen, int row, int first, const std::string& text,
                 int foreground, int background) {
  // Text includes both its end columns, hence the minus one: five characters from column 16 end at
  // 20.
  EXPECT_EQ(screen.Text(row, first, first + static_cast<int>(text.size()) - 1), text)
      << "row " << row;
  for (int column = first; column < first + static_cast<int>(text.size()); ++column) {
    EXPECT_EQ(screen.At(column, row).foreground, foreground) << "row " << row << " col " << column;
    EXPECT_EQ(screen.At(column, row).background, background) << "row " << row << " col " << column;
  }
}

// Uses a 20-character station name and tracker family 0; tests that care about other values draw
// their own frame.
MemoryConsole FrameOf(TableMode mode) {
  MemoryConsole screen;
  DrawFrame(screen, {"abcdefghij0123456789", TrackerLine(0), mode});
  return screen;
}

TEST(ScreenFrameTest, CentresATwentyCharacterStationNameFromColumnTen) {
  const MemoryConsole screen = FrameOf(TableMode::look_angles);
  // Centring starts at column 20 minus half the length, rounded down: 20 - 10 = 10 here, so nine
  // blanks stand before the name and eleven after it.
  EXPECT_EQ(screen.Text(1, 1, 40),
            std::string(9, ' ') + "abcdefghij0123456789" + std::string(11, ' '));
}

TEST(ScreenFrameTest, CentresTheTrackerLineOfEachFamily) {
  struct Case {
    int tracker_quality;
    const char* line;
    int column;
  };
  // The same rule gives 20 - 9 = 11 for the 19 characters of the first line and 20 - 13 = 7 for
  // the 26 of the others.
  for (const Case& c :
       {Case{0, "SGP Tracker in use.", 11}, Case{1, "SGP4/SDP4 Trackers in use.", 7},
        Case{2, "SGP8/SDP8 Trackers in use.", 7}}) {
    MemoryConsole screen;
    DrawFrame(screen, {"s", TrackerLine(c.tracker_quality), TableMode::look_angles});
    const std::string line = c.line;
    // Reads one cell more on each side; the blanks there prove that the line starts and ends
    // exactly where expected.
    EXPECT_EQ(screen.Text(3, c.column - 1, c.column + static_cast<int>(line.size())),
              " " + line + " ");
  }
}

TEST(ScreenFrameTest, PlainModeLeavesRowFourBlankAndPutsSatelliteBesideTheLabels) {
  const MemoryConsole screen = FrameOf(TableMode::look_angles);
  EXPECT_EQ(screen.Text(4, 1, 40), std::string(40, ' '));
  EXPECT_EQ(screen.Text(5, 1, 40), "Satellite      Elev.   Azim.      Range ");
  ExpectCells(screen, 5, 16, "Elev.", kWhite, kBlack);
  ExpectCells(screen, 5, 35, "Range", kWhite, kBlack);
}

TEST(ScreenFrameTest, SubsatHeaderWrapsItsLastBlankToRowFiveUnderHighlightedLabels) {
  const MemoryConsole screen = FrameOf(TableMode::subsat);
  EXPECT_EQ(screen.Text(4, 1, 40), "Satellite      Subsat  Point    Altitude");
  ExpectCells(screen, 4, 33, "Altitude", kWhite, kBlack);
  // The header fills all 40 columns of row 4, so its final blank wraps to column 1 of row 5 and
  // keeps the header's white on black.
  ExpectCells(screen, 5, 1, " ", kWhite, kBlack);
  EXPECT_EQ(screen.Text(5, 1, 40), "               Elev.   Azim.      Range ");
  ExpectCells(screen, 5, 16, "Elev.", kBlack, 7);
  ExpectCells(screen, 5, 24, "Azim.", kBlack, 7);
  // The highlight covers the labels but not the gaps: Elev. ends at column 20 and the next cell is
  // back to white on black.
  ExpectCells(screen, 5, 21, " ", kWhite, kBlack);
  ExpectCells(screen, 5, 35, "Range", kBlack, 7);
}

TEST(ScreenFrameTest, AosHeaderPutsNextAosAtColumnTwentyThree) {
  const MemoryConsole screen = FrameOf(TableMode::aos);
  EXPECT_EQ(screen.Text(4, 1, 40), "Satellite             Next AOS          ");
  EXPECT_EQ(screen.Text(4, 23, 30), "Next AOS");
  ExpectCells(screen, 5, 16, "Elev.", kBlack, 7);
}

TEST(ScreenFrameTest, DrawsTheFooterAndBlanksTheAreaInWhiteOnBlack) {
  const MemoryConsole screen = FrameOf(TableMode::look_angles);
  ExpectCells(screen, 16, 1, "  Use arrows, page up/down to scroll.  ", kWhite, kBlack);
  ExpectCells(screen, 10, 1, std::string(40, ' '), kWhite, kBlack);
  // Beyond the area the whole-screen clear left the start-up colours.
  EXPECT_EQ(screen.At(41, 10).foreground, kLightGray);
  EXPECT_EQ(screen.CursorType(), kNoCursor);
}

TEST(ScreenFrameTest, ClockLineIsUtcWithZFromColumnSeven) {
  MemoryConsole screen;
  DrawClockLine(screen, 1797908400);  // 2026-12-22T03:00:00Z
  // The text is 26 characters long and fills columns 7 to 32; the cells on either side must be
  // blank.
  EXPECT_EQ(screen.Text(2, 6, 33), " Tue Dec 22 03:00:00 2026 Z ");
}

TEST(ScreenFrameTest, CutsATextTooLongToCentreAndStartsItAtColumnOne) {
  MemoryConsole screen;
  const std::string text(45, 'x');
  Centre(screen, text, 3, kAreaColumns);
  // Column 41 and the row below show that the five extra characters are cut off, not written
  // beyond the area or wrapped.
  EXPECT_EQ(screen.Text(3, 1, 41), std::string(40, 'x') + " ");
  EXPECT_EQ(screen.Text(4, 1, 5), "     ");
}

TEST(ScreenFrameTest, TooSmallMessageWrapsWithinTheScreen) {
  MemoryConsole screen(30, 10);
  ShowTooSmall(screen);
  // The console wraps by cell and not by word, so at 30 columns the program's name is split.
  EXPECT_EQ(screen.Text(1, 1, 30), "This window is too small: tlet");
  EXPECT_EQ(screen.Text(2, 1, 4), "rack");
}

// The one-shot table writes the frame's rows as lines without a console:
// they must be what the screen shows, for every mode and for station names
// that are long, wide or not UTF-8.
TEST(ScreenFrameTest, FrameLinesAreTheDrawnScreensRows) {
  const std::string names[] = {
      "s", "abcdefghij0123456789", std::string(90, 'x'),  // beyond the 80-column window
      "Z\xc3\xbcrich station \xe6\x9d\xb1\xe4\xba\xac", "bad \xff\xfe bytes"};
  const TableMode modes[] = {TableMode::look_angles, TableMode::aos, TableMode::subsat};
  const std::int64_t clock_time = 1797908400;  // 2026-12-22T03:00:00Z
  for (const std::string& name : names) {
    for (const TableMode mode : modes) {
      const Frame frame{name, TrackerLine(2), mode};
      MemoryConsole screen;
      DrawFrame(screen, frame);
      DrawClockLine(screen, clock_time);
      const std::vector<std::string> lines = FrameLines(frame, clock_time);
      // Must stop the test on failure, because the loop below indexes lines by row.
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(kFrameRows));
      for (int row = 1; row <= kFrameRows; ++row) {
        // Text returns all 40 columns with their padding, while the lines have no blanks at the
        // end, so the padding goes before the comparison.
        std::string shown = screen.Text(row, 1, kAreaColumns);
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        EXPECT_EQ(lines[static_cast<std::size_t>(row - 1)], shown)
            << "row " << row << " of '" << name << "', mode " << static_cast<int>(mode);
      }
    }
  }
}

}  // namespace
}  // namespace tletrack::display
