// The fixed parts of the 40-column screen: station, clock, tracker line,
// mode header, column labels and footer.
#pragma once

#include <cstdint>
#include <string>

#include "display/console.h"
#include "display/table_rows.h"

namespace tletrack::display {

// The area the display draws on.
constexpr int kAreaColumns = 40;
constexpr int kAreaRows = 16;
constexpr int kFirstTableRow = 6;
constexpr int kLastTableRow = 15;

struct Frame {
  std::string station_file;  // row 1
  std::string tracker_line;  // row 3
  TableMode mode = TableMode::look_angles;
};

// "SGP Tracker in use.", "SGP4/SDP4 Trackers in use." or "SGP8/SDP8 ...".
std::string TrackerLine(int tracker_quality);

// Writes text centred on the 40 columns of `row`, in a window that reaches
// to column `right`. A text too long for the window is cut and starts at
// column 1, so that it never wraps into the next row.
void Centre(Console& console, const std::string& text, int row, int right);

// Clears the screen, hides the cursor, blanks the area and shows the station
// file name on row 1.
void SetUpScreen(Console& console, const std::string& station_file);
void DrawTrackerLine(Console& console, const std::string& tracker_line);
// Mode header, column labels and footer.
void DrawHeadings(Console& console, TableMode mode);
// All of the above, as after a change of the screen size.
void DrawFrame(Console& console, const Frame& frame);

// Row 2: the date and time of `clock_time` in UTC with " Z".
void DrawClockLine(Console& console, std::int64_t clock_time);

// A screen too small for the area gets a message instead.
bool AreaFits(const Terminal& terminal);
void ShowTooSmall(Terminal& terminal);

}  // namespace tletrack::display
