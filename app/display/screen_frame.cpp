#include "display/screen_frame.h"

namespace tletrack::display {

namespace {
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

void Plain(Console& console) {
  console.textbackground(kBlack);
  console.textcolor(kWhite);
}
}  // namespace

void Draw(Console& console, const cli::Placement& piece) {
  if (piece.highlighted) {
    console.textbackground(kWhite);
    console.textcolor(kBlack);
  } else {
    Plain(console);
  }
  console.window(piece.left, piece.top, piece.right, piece.bottom);
  console.cprintf("%s", piece.text.c_str());
}

void Centre(Console& console, const std::string& text, int row, int right) {
  const cli::Placement piece = cli::Centred(text, row, right);
  console.window(piece.left, piece.top, piece.right, piece.bottom);
  console.cprintf("%s", piece.text.c_str());
}

void SetUpScreen(Console& console, const std::string& station_file) {
  console.window(1, 1, kScreenColumns, kScreenRows);
  console.clrscr();
  console._setcursortype(kNoCursor);
  console.window(1, 1, kAreaColumns, kAreaRows);
  Plain(console);
  console.clrscr();
  Draw(console, cli::StationPlacement(station_file));
}

void DrawTrackerLine(Console& console, const std::string& tracker_line) {
  Draw(console, cli::TrackerPlacement(tracker_line));
}

void DrawHeadings(Console& console, TableMode mode, const std::string& footer_note) {
  for (const cli::Placement& piece : cli::HeadingPlacements(mode, footer_note)) {
    Draw(console, piece);
  }
}

void DrawFrame(Console& console, const Frame& frame) {
  SetUpScreen(console, frame.station_file);
  DrawTrackerLine(console, frame.tracker_line);
  DrawHeadings(console, frame.mode, frame.footer_note);
}

void DrawClockLine(Console& console, std::int64_t clock_time, bool local) {
  Draw(console, cli::ClockPlacement(clock_time, local));
}

bool AreaFits(const Terminal& terminal) {
  return terminal.Columns() >= kAreaColumns && terminal.Rows() >= kAreaRows;
}

void ShowTooSmall(Terminal& terminal) {
  terminal.window(1, 1, terminal.Columns(), terminal.Rows());
  Plain(terminal);
  terminal.clrscr();
  terminal.cprintf(
      "This window is too small: tletrack needs 40 columns and 16 rows. "
      "Enlarge it, or press a key to quit.");
  terminal.Flush();
}

}  // namespace tletrack::display
