// The text of the 40-column screen, apart from any console: where each
// fixed piece of the frame goes, how text flows in a window, and the frame's
// first rows as plain lines for the one-shot table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/table_rows.h"

namespace tletrack::cli {

// The area the table takes.
constexpr int kAreaColumns = 40;
constexpr int kAreaRows = 16;
constexpr int kFirstTableRow = 6;
constexpr int kLastTableRow = 15;
// The rows above the table: station, clock, tracker line, headings.
constexpr int kFrameRows = 5;

struct Frame {
  std::string station_file;  // row 1
  std::string tracker_line;  // row 3
  TableMode mode = TableMode::look_angles;
  bool local_clock = false;  // row 2 in the local zone (--local)
  // Row 16 instead of the scrolling hint when not empty: what the mark of
  // stale element sets means.
  std::string footer_note = {};
};

// The footer that explains the "~" before the names of sets more than
// `max_age_days` from the clock.
std::string StaleFooter(double max_age_days);

// "SGP Tracker in use.", "SGP4/SDP4 Trackers in use." or "SGP8/SDP8 ...".
std::string TrackerLine(int tracker_quality);

// Text written in a window (1-based screen edges, as the console's window
// takes them), plain or in the highlighted colours.
struct Placement {
  int left, top, right, bottom;
  std::string text;
  bool highlighted = false;
};

// Text centred on the 40 columns of `row`, in a window that reaches to
// column `right`. A text too long for the window is cut and starts at
// column 1, so that it never wraps into the next row.
Placement Centred(const std::string& text, int row, int right);

// The station file name (row 1, its window as wide as an 80-column screen),
// the tracker line (row 3) and the clock line (row 2: UTC with " Z").
Placement StationPlacement(const std::string& station_file);
Placement TrackerPlacement(const std::string& tracker_line);
Placement ClockPlacement(std::int64_t clock_time, bool local = false);
// Mode header, column labels and footer, in the order they are written.
std::vector<Placement> HeadingPlacements(TableMode mode, const std::string& footer_note = "");

// Lays `text` out from the cursor (x, y: 1-based within a window of
// `width` x `height`) as the console writes it: '\r' to the row's start,
// '\n' down a row, a wrap at the right edge, nothing below the last row;
// one cell per UTF-8 character, '?' for a byte that is not one. `put`
// receives each cell with its window position; the cursor is left after it.
template <typename Put>
void FlowText(const char* text, int width, int height, int* x, int* y, Put put) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\r') {
      *x = 1;
      continue;
    }
    if (*p == '\n') {
      ++*y;
      continue;
    }
    if (*y > height) break;  // below the window: dropped
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x80) {
      const std::string rest(p);
      const std::size_t length = Utf8Length(rest, 0);
      if (length == 0) {
        put(*x, *y, std::string(1, '?'));
      } else {
        put(*x, *y, rest.substr(0, length));
        p += length - 1;
      }
    } else {
      put(*x, *y, std::string(1, *p));
    }
    if (++*x > width) {
      *x = 1;
      ++*y;
    }
  }
}

// Rows 1 to kFrameRows of the frame at `clock_time`, each the area's 40
// columns with the trailing blanks removed.
std::vector<std::string> FrameLines(const Frame& frame, std::int64_t clock_time);

}  // namespace tletrack::cli
