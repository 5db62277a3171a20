/*
 * Exercises the in-memory screen that stands in for a terminal in the drawing tests. Each test
 * opens a window, writes through the conio-style calls and reads the cells back with Text and At;
 * keys and size changes are fed in from the test's side. Positions count from 1 and refer to the
 * whole screen, not the window. Text takes the row first, whereas At takes the column first.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/memory_console.h"
#include "display/screen_frame.h"

namespace tletrack::display {
namespace {

using namespace cli;

TEST(MemoryConsoleTest, StartsBlankInLightGreyOnBlackWithAnEightyByTwentyFiveScreen) {
  MemoryConsole screen;
  EXPECT_EQ(screen.Columns(), 80);
  EXPECT_EQ(screen.Rows(), 25);
  EXPECT_EQ(screen.RowText(25), std::string(80, ' '));
  EXPECT_EQ(screen.At(80, 25).foreground, kLightGray);
  EXPECT_EQ(screen.At(80, 25).background, kBlack);
}

TEST(MemoryConsoleTest, WritesFromTheWindowsTopLeftCell) {
  MemoryConsole screen;
  screen.window(7, 2, 40, 3);
  screen.cprintf("%s %d", "abc", 42);
  EXPECT_EQ(screen.Text(2, 6, 13), " abc 42 ");
}

TEST(MemoryConsoleTest, WrapsAtTheWindowsRightEdgeToItsNextRow) {
  MemoryConsole screen;
  screen.window(10, 4, 14, 6);
  screen.cprintf("abcdefghijkl");
  EXPECT_EQ(screen.Text(4, 9, 15), " abcde ");
  EXPECT_EQ(screen.Text(5, 9, 15), " fghij ");
  EXPECT_EQ(screen.Text(6, 9, 15), " kl    ");
}

TEST(MemoryConsoleTest, DropsTextThatFallsBelowTheWindow) {
  MemoryConsole screen;
  screen.window(1, 3, 4, 3);
  screen.cprintf("abcdefgh");
  EXPECT_EQ(screen.Text(3, 1, 5), "abcd ");
  EXPECT_EQ(screen.Text(4, 1, 5), "     ");
}

TEST(MemoryConsoleTest, ClipsAWindowThatReachesBeyondTheScreen) {
  MemoryConsole screen(30, 10);
  // Clipped to columns 25 to 30 of row 10, the window has six cells: 0 to 5 fill them and 6 to 9
  // fall below it.
  screen.window(25, 10, 80, 25);
  screen.textbackground(4);
  screen.clrscr();
  screen.cprintf("0123456789");
  EXPECT_EQ(screen.Text(10, 24, 30), " 012345");
  EXPECT_EQ(screen.At(30, 10).background, 4);
}

TEST(MemoryConsoleTest, IgnoresAWindowWithoutArea) {
  MemoryConsole screen;
  screen.window(5, 5, 10, 10);
  // A refused window leaves the earlier one in force, so the x still lands at column 5, row 5.
  screen.window(12, 5, 11, 10);  // right of its right edge
  screen.window(0, 5, 10, 10);   // left of column 1
  screen.cprintf("x");
  EXPECT_EQ(screen.At(5, 5).c, 'x');
}

TEST(MemoryConsoleTest, ClearsOnlyTheWindowInTheCurrentBackgroundAndHomesTheCursor) {
  MemoryConsole screen;
  screen.window(1, 1, 80, 25);
  // 160 characters fill rows 1 and 2, so the cells around the small window show whether the clear
  // reached too far.
  screen.cprintf("%s", std::string(160, '#').c_str());
  screen.window(3, 1, 5, 2);
  screen.textcolor(kWhite);
  screen.textbackground(2);
  screen.clrscr();
  screen.cprintf("ab");
  EXPECT_EQ(screen.Text(1, 1, 6), "##ab #");
  EXPECT_EQ(screen.Text(2, 1, 6), "##   #");
  EXPECT_EQ(screen.At(5, 2).background, 2);
  EXPECT_EQ(screen.At(5, 2).foreground, kWhite);
  EXPECT_EQ(screen.At(6, 2).background, kBlack);
}

TEST(MemoryConsoleTest, TakesBackgroundsModuloEightAndKeepsBlinkingTextColours) {
  MemoryConsole screen;
  // Backgrounds wrap at 8: 15 becomes 7 and 9 becomes 1. The blink bit stays in the text colour,
  // giving 128 for black.
  screen.textbackground(15);
  screen.textcolor(kBlack + kBlink);
  screen.cprintf("a");
  screen.textbackground(9);
  screen.textcolor(14);
  screen.cprintf("b");
  EXPECT_EQ(screen.At(1, 1).background, 7);
  EXPECT_EQ(screen.At(1, 1).foreground, 128);
  EXPECT_EQ(screen.At(2, 1).background, 1);
  EXPECT_EQ(screen.At(2, 1).foreground, 14);
}

TEST(MemoryConsoleTest, HandsOutKeysInOrderWithThePrefixOfArrowKeys) {
  MemoryConsole screen;
  EXPECT_EQ(screen.kbhit(), 0);
  // An arrow key arrives as two codes, a 0 and then its scan code, 72 for Up; a plain key is one
  // code.
  screen.PressKeys({0, kScanUp, 'q'});
  ASSERT_NE(screen.kbhit(), 0);
  EXPECT_EQ(screen.getch(), 0);
  EXPECT_EQ(screen.getch(), 72);
  EXPECT_EQ(screen.getch(), 'q');
  EXPECT_EQ(screen.kbhit(), 0);
}

TEST(MemoryConsoleTest, ReportsASizeChangeOnce) {
  MemoryConsole screen;
  EXPECT_FALSE(screen.TakeResize());
  screen.Resize(39, 16);
  EXPECT_TRUE(screen.TakeResize());
  EXPECT_FALSE(screen.TakeResize());
  EXPECT_FALSE(AreaFits(screen));
  screen.Resize(40, 16);
  EXPECT_TRUE(AreaFits(screen));
}

}  // namespace
}  // namespace tletrack::display
