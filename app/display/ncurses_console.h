// The console on the user's terminal, through ncurses. Constructing it takes
// over the terminal; destroying it gives the terminal back as it was, on
// every way out (a key, an error unwinding through it, or SIGINT, SIGTERM,
// SIGHUP, which only ask the loop to stop).
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "display/console.h"

struct screen;  // ncurses' SCREEN

namespace tletrack::display {

// Whether the terminal on standard output can hold the display: a known
// TERM that can place the cursor. Asks before the screen is taken, so that
// a terminal that cannot gets a message instead of a blank screen; on false
// `problem` says why, for "tletrack: PROBLEM".
bool TerminalCanDraw(std::string* problem);

class NcursesConsole : public CellTerminal {
 public:
  // Throws std::runtime_error when there is no usable terminal. With NO_COLOR
  // set and not empty the display draws without colours: highlighted text is
  // then reverse video.
  NcursesConsole();
  NcursesConsole(const NcursesConsole&) = delete;
  NcursesConsole& operator=(const NcursesConsole&) = delete;
  ~NcursesConsole() override;

  void _setcursortype(int type) override;
  int kbhit() override;
  int getch() override;
  int Columns() const override;
  int Rows() const override;
  void Flush() override;
  void Wait(int milliseconds) override;
  bool TakeResize() override;
  int StopSignal() const override;
  bool HasColours() const override { return colours_; }
  bool HasUnicode() const override;

 protected:
  void PutCell(int column, int row, char c, int foreground, int background) override;
  void PutGlyph(int column, int row, const std::string& glyph, int foreground,
                int background) override;

 private:
  // Reads one input event, waiting up to `milliseconds` (-1: no limit).
  void ReadInput(int milliseconds);
  int Attributes(int foreground, int background) const;

  screen* screen_ = nullptr;
  std::FILE* keyboard_ = nullptr;  // /dev/tty when standard input is not the terminal
  bool colours_ = false;
  bool resized_ = false;
  std::deque<int> keys_;
};

}  // namespace tletrack::display
