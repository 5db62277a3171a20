#include "output/screen_text.h"

#include "options/time_text.h"

namespace tletrack::cli {

namespace {
constexpr int kScreenColumns = 80;
constexpr int kStationRow = 1;
constexpr int kClockRow = 2;
constexpr int kTrackerRow = 3;
constexpr int kFooterRow = 16;

// The window is one cell wider than the label, as it always was.
Placement Label(int left, const char* text, bool highlighted) {
  return {left, 5, left + 5, 6, text, highlighted};
}
}  // namespace

std::string TrackerLine(int tracker_quality) {
  if (tracker_quality == 1) return "SGP4/SDP4 Trackers in use.";
  if (tracker_quality == 2) return "SGP8/SDP8 Trackers in use.";
  return "SGP Tracker in use.";
}

Placement Centred(const std::string& text, int row, int right) {
  const int j = static_cast<int>(text.size());
  int left = kAreaColumns / 2 - j / 2;
  if (left < 1) left = 1;
  const auto width = static_cast<std::size_t>(right - left + 1);
  return {left, row, right, row + 1, text.substr(0, width)};
}

Placement StationPlacement(const std::string& station_file) {
  return Centred(station_file, kStationRow, kScreenColumns);
}

Placement TrackerPlacement(const std::string& tracker_line) {
  return Centred(tracker_line, kTrackerRow, kAreaColumns);
}

Placement ClockPlacement(std::int64_t clock_time, bool local) {
  return Centred(local ? LocalClockText(clock_time) : ClockText(clock_time) + " Z", kClockRow,
                 kAreaColumns);
}

std::string StaleFooter(double max_age_days) {
  char days[32];
  std::snprintf(days, sizeof days, "%g", max_age_days);
  // 39 columns at most, as the hint it replaces: the 40th would wrap.
  constexpr std::size_t kRoom = kAreaColumns - 1;
  const std::string note = std::string("~ elements >") + days + " days old";
  const std::string full = note + "; arrows scroll";
  if (full.size() < kRoom) return " " + full;
  return note.substr(0, kRoom);
}

std::vector<Placement> HeadingPlacements(TableMode mode, const std::string& footer_note) {
  std::vector<Placement> pieces;
  switch (mode) {
    case TableMode::aos:
      pieces.push_back({1, 4, kAreaColumns, 5, "Satellite             Next AOS"});
      break;
    case TableMode::subsat:
      // 41 characters: the last blank wraps to the start of row 5.
      pieces.push_back({1, 4, kAreaColumns, 5, "Satellite      Subsat  Point    Altitude "});
      break;
    case TableMode::look_angles: pieces.push_back({1, 5, kAreaColumns, 6, "Satellite"}); break;
  }
  // In the two other modes only highlighted rows show look angles, so their
  // labels take the highlighted colours.
  const bool highlighted = mode != TableMode::look_angles;
  pieces.push_back(Label(24, "Azim.", highlighted));
  pieces.push_back(Label(16, "Elev.", highlighted));
  pieces.push_back(Label(35, "Range", highlighted));
  if (footer_note.empty()) {
    pieces.push_back(
        {1, kFooterRow, kAreaColumns, kFooterRow + 1, "  Use arrows, page up/down to scroll.  "});
  } else {
    // Blanks to the hint's width: the note replaces it.
    std::string note = footer_note;
    if (note.size() < 39) note.resize(39, ' ');
    pieces.push_back({1, kFooterRow, kAreaColumns, kFooterRow + 1, note});
  }
  return pieces;
}

std::vector<std::string> FrameLines(const Frame& frame, std::int64_t clock_time) {
  // The cleared area, written as the display writes it; what falls beyond
  // its columns or below the frame's rows is not part of the lines.
  std::vector<std::vector<std::string>> cells(
      kFrameRows, std::vector<std::string>(kAreaColumns, std::string(1, ' ')));
  std::vector<Placement> pieces = {StationPlacement(frame.station_file),
                                   TrackerPlacement(frame.tracker_line)};
  for (Placement& piece : HeadingPlacements(frame.mode, frame.footer_note)) {
    pieces.push_back(std::move(piece));
  }
  pieces.push_back(ClockPlacement(clock_time, frame.local_clock));
  for (const Placement& piece : pieces) {
    int x = 1, y = 1;
    FlowText(piece.text.c_str(), piece.right - piece.left + 1, piece.bottom - piece.top + 1, &x, &y,
             [&](int column, int row, const std::string& cell) {
               const int c = piece.left + column - 1;
               const int r = piece.top + row - 1;
               if (c <= kAreaColumns && r <= kFrameRows) {
                 cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = cell;
               }
             });
  }
  std::vector<std::string> lines;
  for (const std::vector<std::string>& row : cells) {
    std::string line;
    for (const std::string& cell : row) line += cell;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace tletrack::cli
