// The console on the user's terminal, through ncurses. Constructing it takes
// over the terminal; destroying it gives the terminal back as it was, on
// every way out (a key, an error unwinding through it, or SIGINT, SIGTERM,
// SIGHUP, which only ask the loop to stop).
#pragma once

#include <cstdio>
#include <deque>

#include "display/console.h"

struct screen;  // ncurses' SCREEN

namespace tletrack::display {

class NcursesConsole : public CellTerminal {
 public:
  // Throws std::runtime_error when there is no usable terminal.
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
