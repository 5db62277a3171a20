#include "display/screen_frame.h"

#include "common/time_text.h"

namespace tletrack::display {

namespace {
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kStationRow = 1;
constexpr int kClockRow = 2;
constexpr int kTrackerRow = 3;
constexpr int kFooterRow = 16;

void Plain(Console& console) {
  console.textbackground(kBlack);
  console.textcolor(kWhite);
}

void Label(Console& console, int left, const char* text) {
  // The window is one cell wider than the label, as it always was.
  console.window(left, 5, left + 5, 6);
  console.cprintf("%s", text);
}
}  // namespace

std::string TrackerLine(int tracker_quality) {
  if (tracker_quality == 1) return "SGP4/SDP4 Trackers in use.";
  if (tracker_quality == 2) return "SGP8/SDP8 Trackers in use.";
  return "SGP Tracker in use.";
}

void Centre(Console& console, const std::string& text, int row, int right) {
  const int j = static_cast<int>(text.size());
  int left = kAreaColumns / 2 - j / 2;
  if (left < 1) left = 1;
  const auto width = static_cast<std::size_t>(right - left + 1);
  console.window(left, row, right, row + 1);
  console.cprintf("%s", text.substr(0, width).c_str());
}

void SetUpScreen(Console& console, const std::string& station_file) {
  console.window(1, 1, kScreenColumns, kScreenRows);
  console.clrscr();
  console._setcursortype(kNoCursor);
  console.window(1, 1, kAreaColumns, kAreaRows);
  Plain(console);
  console.clrscr();
  Centre(console, station_file, kStationRow, kScreenColumns);
}

void DrawTrackerLine(Console& console, const std::string& tracker_line) {
  Plain(console);
  Centre(console, tracker_line, kTrackerRow, kAreaColumns);
}

void DrawHeadings(Console& console, TableMode mode) {
  Plain(console);
  switch (mode) {
    case TableMode::aos:
      console.window(1, 4, kAreaColumns, 5);
      console.cprintf("Satellite             Next AOS");
      break;
    case TableMode::subsat:
      // 41 characters: the last blank wraps to the start of row 5.
      console.window(1, 4, kAreaColumns, 5);
      console.cprintf("Satellite      Subsat  Point    Altitude ");
      break;
    case TableMode::look_angles:
      console.window(1, 5, kAreaColumns, 6);
      console.cprintf("Satellite");
      break;
  }
  // In the two other modes only highlighted rows show look angles, so their
  // labels take the highlighted colours.
  if (mode != TableMode::look_angles) {
    console.textbackground(kWhite);
    console.textcolor(kBlack);
  }
  Label(console, 24, "Azim.");
  Label(console, 16, "Elev.");
  Label(console, 35, "Range");
  Plain(console);
  console.window(1, kFooterRow, kAreaColumns, kFooterRow + 1);
  console.cprintf("  Use arrows, page up/down to scroll.  ");
}

void DrawFrame(Console& console, const Frame& frame) {
  SetUpScreen(console, frame.station_file);
  DrawTrackerLine(console, frame.tracker_line);
  DrawHeadings(console, frame.mode);
}

void DrawClockLine(Console& console, std::int64_t clock_time) {
  Plain(console);
  Centre(console, cli::ClockText(clock_time) + " Z", kClockRow, kAreaColumns);
}

bool AreaFits(const Terminal& terminal) {
  return terminal.Columns() >= kAreaColumns && terminal.Rows() >= kAreaRows;
}

void ShowTooSmall(Terminal& terminal) {
  terminal.window(1, 1, terminal.Columns(), terminal.Rows());
  Plain(terminal);
  terminal.clrscr();
  terminal.cprintf("This window is too small: tletrack needs 40 columns and 16 rows. "
                   "Enlarge it, or press a key to quit.");
  terminal.Flush();
}

}  // namespace tletrack::display
