// A console kept in memory: the screen model the display is tested on.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "display/console.h"

namespace tletrack::display {

class MemoryConsole : public CellTerminal {
 public:
  struct Cell {
    char c = ' ';
    int foreground = kLightGray;
    int background = kBlack;
    std::string glyph;  // a character beyond ASCII, when c is not the one
  };

  explicit MemoryConsole(int columns = 80, int rows = 25);

  // The screen.
  const Cell& At(int column, int row) const;
  std::string RowText(int row) const;                    // the whole row
  std::string Text(int row, int first, int last) const;  // columns first..last
  int CursorType() const { return cursor_type_; }

  // The keyboard: codes handed out by getch in order.
  void PressKeys(const std::vector<int>& codes);

  // Hooks for a scripted run: called on every Wait and every Flush.
  std::function<void(MemoryConsole&, int milliseconds)> on_wait;
  std::function<void(MemoryConsole&)> on_flush;

  // A new screen size, reported once through TakeResize; the contents stay
  // where they are, clipped to the new size.
  void Resize(int columns, int rows);
  void RaiseStopSignal(int signal) { stop_signal_ = signal; }

  void _setcursortype(int type) override { cursor_type_ = type; }
  int kbhit() override { return keys_.empty() ? 0 : 1; }
  int getch() override;
  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  void Flush() override;
  void Wait(int milliseconds) override;
  bool TakeResize() override;
  int StopSignal() const override { return stop_signal_; }
  bool HasColours() const override { return colours; }
  bool HasUnicode() const override { return unicode; }
  // What the screen is taken to show.
  bool colours = true;
  bool unicode = true;

 protected:
  void PutCell(int column, int row, char c, int foreground, int background) override;
  void PutGlyph(int column, int row, const std::string& glyph, int foreground,
                int background) override;

 private:
  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  std::deque<int> keys_;
  int cursor_type_ = kNormalCursor;
  bool resized_ = false;
  int stop_signal_ = 0;
};

}  // namespace tletrack::display
