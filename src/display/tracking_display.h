// The live table: ten rows from the scroll offset, redrawn pass after pass
// from the clock until a key other than a scroll key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "display/console.h"
#include "cli/station_file.h"
#include "display/screen_frame.h"
#include "tletrack.h"

namespace tletrack::display {

struct TrackingState {
  std::vector<ZvSatelliteData> Keps;  // the stored records, never evaluated
  std::vector<Orbit> orbits;          // one prepared orbit per stored record
  std::vector<std::int64_t> AOS;      // next AOS per record, 0 while unknown
  std::vector<bool> NoAos;            // the kept entry stands for no rise in a day
  Frame frame;
  double StationLat = 0;  // radians
  double StationLon = 0;  // radians, east positive
  // Where the options put the station; set, it takes the place of the two above.
  std::optional<cli::Observer> observer;
  int offset = 0;         // the record on row 6
};

// The display's clock: seconds since 1970-01-01 00:00 UTC.
using Clock = std::function<std::int64_t()>;

// How a run ended: by a key (0) or by the signal with this number.
using LoopEnd = int;

// Keeps the "too small" message up until the area fits (returns -1), a key
// is pressed (0) or a stop signal arrives (its number).
LoopEnd WaitForRoom(Terminal& terminal);

// Draws table row `row` (6-15) with the record `bird`; `clock_time` is the
// time the row began.
void DrawRow(Terminal& terminal, TrackingState& state, int row, int bird,
             std::int64_t clock_time, const Clock& clock);

// Builds the orbits of the stored records that have none yet.
void PrepareOrbits(TrackingState& state);

// The main loop, on a frame already drawn.
LoopEnd RunTrackingLoop(Terminal& terminal, TrackingState& state, const Clock& clock);

}  // namespace tletrack::display
