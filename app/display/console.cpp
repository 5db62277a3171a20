#include "display/console.h"

#include <cstdarg>
#include <cstdio>

#include "output/screen_text.h"

namespace tletrack::display {

void Console::cprintf(const char* format, ...) {
  // A screen holds far less than this; longer text is cut.
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  PutText(text);
}

}  // namespace tletrack::display

namespace tletrack::display {

void CellTerminal::window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || left > right || top > bottom) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  x_ = 1;
  y_ = 1;
}

void CellTerminal::clrscr() {
  for (int row = top_; row <= bottom_; ++row) {
    for (int column = left_; column <= right_; ++column) PutClipped(column, row, ' ');
  }
  x_ = 1;
  y_ = 1;
}

void CellTerminal::textcolor(int color) { foreground_ = color; }

void CellTerminal::textbackground(int color) { background_ = ((color % 8) + 8) % 8; }

void CellTerminal::PutText(const char* text) {
  cli::FlowText(text, right_ - left_ + 1, bottom_ - top_ + 1, &x_, &y_,
                [&](int x, int y, const std::string& cell) {
                  if (cell.size() == 1) {
                    PutClipped(left_ + x - 1, top_ + y - 1, cell[0]);
                  } else {
                    PutClipped(left_ + x - 1, top_ + y - 1, cell);
                  }
                });
}

void CellTerminal::PutClipped(int column, int row, char c) {
  if (column > Columns() || row > Rows()) return;
  PutCell(column, row, c, foreground_, background_);
}

void CellTerminal::PutClipped(int column, int row, const std::string& glyph) {
  if (column > Columns() || row > Rows()) return;
  PutGlyph(column, row, glyph, foreground_, background_);
}

void CellTerminal::PutGlyph(int column, int row, const std::string&, int foreground,
                            int background) {
  PutCell(column, row, '?', foreground, background);
}

}  // namespace tletrack::display
