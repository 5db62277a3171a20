// The fixed parts of the 40-column screen drawn on a console: station,
// clock, tracker line, mode header, column labels and footer.
#pragma once

#include <cstdint>
#include <string>

#include "display/console.h"
#include "output/screen_text.h"

namespace tletrack::display {

using cli::Frame;
using cli::kAreaColumns;
using cli::kAreaRows;
using cli::kFirstTableRow;
using cli::kLastTableRow;
using cli::TableMode;
using cli::TrackerLine;

// Writes one piece of text in its window and colours.
void Draw(Console& console, const cli::Placement& piece);

// Writes text centred on the 40 columns of `row`, in a window that reaches
// to column `right` (see cli::Centred).
void Centre(Console& console, const std::string& text, int row, int right);

// Clears the screen, hides the cursor, blanks the area and shows the station
// file name on row 1.
void SetUpScreen(Console& console, const std::string& station_file);
void DrawTrackerLine(Console& console, const std::string& tracker_line);
// Mode header, column labels and footer.
void DrawHeadings(Console& console, TableMode mode, const std::string& footer_note = "");
// All of the above, as after a change of the screen size.
void DrawFrame(Console& console, const Frame& frame);

// Row 2: the date and time of `clock_time` in UTC with " Z", or in the
// local zone with its offset.
void DrawClockLine(Console& console, std::int64_t clock_time, bool local = false);

// A screen too small for the area gets a message instead.
bool AreaFits(const Terminal& terminal);
void ShowTooSmall(Terminal& terminal);

}  // namespace tletrack::display
