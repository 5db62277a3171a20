// The live table: ten rows from the scroll offset, redrawn pass after pass
// from the clock until a key other than a scroll key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "display/console.h"
#include "display/row_model.h"
#include "display/screen_frame.h"
#include "tletrack.h"

namespace tletrack::display {

// The display's clock: seconds since 1970-01-01 00:00 UTC.
using Clock = std::function<std::int64_t()>;

// How a run ended: by a key (0) or by the signal with this number.
using LoopEnd = int;

// Keeps the "too small" message up until the area fits (returns -1), a key
// is pressed (0) or a stop signal arrives (its number).
LoopEnd WaitForRoom(Terminal& terminal);

// Draws table row `row` (6-15) with the record `bird`; `clock_time` is the
// time the row began.
void DrawRow(Terminal& terminal, TrackingState& state, int row, int bird, std::int64_t clock_time,
             const Clock& clock);

// Scrolling: applies one key code read after a row to the offset. Returns
// true when the key ends the loop.
bool ApplyKey(int code, int birds, int* offset);

// The main loop, on a frame already drawn.
LoopEnd RunTrackingLoop(Terminal& terminal, TrackingState& state, const Clock& clock);

}  // namespace tletrack::display
