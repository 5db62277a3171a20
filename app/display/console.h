// The text console the display draws on: the eight operations of a PC
// colour console (1-based windows, 16 text colours with +128 blinking, 8
// backgrounds, cursor shape, key polling with the 0 prefix for arrow and
// page keys), plus what a terminal of today needs around them.
#pragma once

#include <string>

namespace tletrack::display {

// Colours of the PC console.
constexpr int kBlack = 0;
constexpr int kLightGray = 7;
constexpr int kWhite = 15;
constexpr int kBlink = 128;

// Cursor shapes for _setcursortype.
constexpr int kNoCursor = 0;
constexpr int kNormalCursor = 2;

// Scan codes that follow the 0 prefix.
constexpr int kScanUp = 72;
constexpr int kScanPageUp = 73;
constexpr int kScanDown = 80;
constexpr int kScanPageDown = 81;

class Console {
 public:
  virtual ~Console() = default;

  // Makes the rectangle the current window and homes the cursor in it; a
  // window with left > right or top > bottom, or an edge below 1, is
  // ignored. Parts beyond the screen are clipped when written.
  virtual void window(int left, int top, int right, int bottom) = 0;
  // Blanks the window in the current background; cursor to its top left.
  virtual void clrscr() = 0;
  virtual void textcolor(int color) = 0;       // 0-15, +128 blinks
  virtual void textbackground(int color) = 0;  // taken modulo 8
  // Writes at the cursor, wrapping at the window's right edge to the next
  // row of the window; what falls below the window's last row is dropped.
  void cprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual void _setcursortype(int type) = 0;  // kNoCursor or kNormalCursor
  virtual int kbhit() = 0;                    // non-zero when a key waits
  // The next key, waiting for one if needed; arrows and page keys come as 0
  // and then their scan code.
  virtual int getch() = 0;

 protected:
  virtual void PutText(const char* text) = 0;
};

// A console on a screen whose size may change and on which the program
// waits between passes.
class Terminal : public Console {
 public:
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  // Shows what has been written so far.
  virtual void Flush() = 0;
  // Returns when a key waits, a signal arrived, the size changed, or after
  // `milliseconds`, whichever comes first.
  virtual void Wait(int milliseconds) = 0;
  // True once after each change of the screen size.
  virtual bool TakeResize() = 0;
  // The signal that asked the program to stop, or 0.
  virtual int StopSignal() const = 0;
  // Whether text colours show (else highlighted text is reverse video), and
  // whether characters beyond ASCII do.
  virtual bool HasColours() const = 0;
  virtual bool HasUnicode() const = 0;
};

// The window, cursor and colour bookkeeping shared by every terminal: what
// is left to an implementation is putting one cell on its screen.
class CellTerminal : public Terminal {
 public:
  void window(int left, int top, int right, int bottom) override;
  void clrscr() override;
  void textcolor(int color) override;
  void textbackground(int color) override;

 protected:
  void PutText(const char* text) override;
  // Column and row are 1-based screen positions inside the screen.
  virtual void PutCell(int column, int row, char c, int foreground, int background) = 0;
  // One character beyond ASCII, as its UTF-8 bytes, in one cell; a screen
  // that cannot show it shows '?'.
  virtual void PutGlyph(int column, int row, const std::string& glyph, int foreground,
                        int background);

  // The conio start: whole screen, light grey on black.
  int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;
  int x_ = 1, y_ = 1;  // cursor, relative to the window
  int foreground_ = kLightGray;
  int background_ = kBlack;

 private:
  void PutClipped(int column, int row, char c);
  void PutClipped(int column, int row, const std::string& glyph);
};

}  // namespace tletrack::display
