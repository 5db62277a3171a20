/*
 * Keeps a screen, a key queue and a stop signal in memory in place of a terminal. Drawing lands in
 * one flat array of cells, which At, Text and RowText read back. PressKeys fills the queue that
 * getch empties, and Flush and Wait hand control to hooks that may press keys or resize the screen
 * while the display runs.
 */
#include "display/memory_console.h"

#include <stdexcept>

namespace tletrack::display {

namespace {
// Room for any size the tests choose; the model keeps this many cells.
constexpr int kMaxColumns = 400;
constexpr int kMaxRows = 200;
}  // namespace

MemoryConsole::MemoryConsole(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(kMaxColumns * kMaxRows) {
  if (columns < 1 || rows < 1 || columns > kMaxColumns || rows > kMaxRows)
    throw std::invalid_argument("screen size out of range");
}

const MemoryConsole::Cell& MemoryConsole::At(int column, int row) const {
  if (column < 1 || row < 1 || column > columns_ || row > rows_)
    throw std::out_of_range("cell outside the screen");
  // The stride is kMaxColumns, not columns_, so a cell keeps its index when the size changes:
  // column 5, row 2 is (2 - 1) * 400 + 4 = 404 at any width.
  return cells_[static_cast<std::size_t>((row - 1) * kMaxColumns + (column - 1))];
}

std::string MemoryConsole::RowText(int row) const { return Text(row, 1, columns_); }

std::string MemoryConsole::Text(int row, int first, int last) const {
  std::string text;
  for (int column = first; column <= last; ++column) {
    const Cell& cell = At(column, row);
    // A glyph may take several bytes, so the text can be longer than its number of columns.
    text += cell.glyph.empty() ? std::string(1, cell.c) : cell.glyph;
  }
  return text;
}

void MemoryConsole::PressKeys(const std::vector<int>& codes) {
  keys_.insert(keys_.end(), codes.begin(), codes.end());
}

int MemoryConsole::getch() {
  if (keys_.empty()) throw std::logic_error("getch with no key pressed");
  const int code = keys_.front();
  keys_.pop_front();
  return code;
}

void MemoryConsole::Flush() {
  if (on_flush) on_flush(*this);
}

void MemoryConsole::Wait(int milliseconds) {
  if (on_wait) on_wait(*this, milliseconds);
}

void MemoryConsole::Resize(int columns, int rows) {
  if (columns < 1 || rows < 1 || columns > kMaxColumns || rows > kMaxRows)
    throw std::invalid_argument("screen size out of range");
  columns_ = columns;
  rows_ = rows;
  resized_ = true;
}

bool MemoryConsole::TakeResize() {
  // Several Resize calls before this one are reported as one.
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

void MemoryConsole::PutCell(int column, int row, char c, int foreground, int background) {
  // The empty glyph clears one left by PutGlyph, which Text would otherwise prefer to c.
  cells_[static_cast<std::size_t>((row - 1) * kMaxColumns + (column - 1))] = {
      c, foreground, background, {}};
}

}  // namespace tletrack::display

namespace tletrack::display {

void MemoryConsole::PutGlyph(int column, int row, const std::string& glyph, int foreground,
                             int background) {
  cells_[static_cast<std::size_t>((row - 1) * kMaxColumns + (column - 1))] = {'?', foreground,
                                                                              background, glyph};
}

}  // namespace tletrack::display
