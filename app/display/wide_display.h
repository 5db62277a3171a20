// The full-window display: as many rows as the window holds, the columns its
// width holds, orders, a search by name and a world map, redrawn each second
// and on every key until `q` or Escape.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/console.h"
#include "display/tracking_display.h"
#include "display/wide_rows.h"

namespace tletrack::display {

struct WideSettings {
  std::string station;             // the station file's name, for the header
  std::string coordinates;         // the station's, for the header when there is room
  std::string family;              // "SGP4/SDP4"
  bool local = false;              // the clock and the rises in local time
  std::optional<double> downlink;  // Hz
  double min_elevation = 0;        // degrees: the footprint's edge on the map
  // The land of the map: outlines, and the land of each cell of a map of
  // that many columns and rows (row-major, 1 for land); either may be empty.
  std::vector<std::vector<GroundPoint>> coast;
  std::function<std::vector<unsigned char>(int columns, int rows)> land_mask;
};

// The header's coordinates of the station: "52.2053N 0.1218E".
std::string CoordinateText(const GroundPoint& where);

// Runs on `terminal` until a quitting key (returns 0) or a stop signal (its
// number).
LoopEnd RunWideDisplay(Terminal& terminal, WideRows& rows, const WideSettings& settings,
                       const Clock& clock);

}  // namespace tletrack::display
