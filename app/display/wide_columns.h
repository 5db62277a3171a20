// The columns of the full-window table: which of them a window's width
// holds, their labels, and each object's cells, from plain values so that
// nothing here evaluates an orbit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tletrack.h"

namespace tletrack::display {

// One object as the station sees it at one moment, and its current or next
// pass. Degrees, km and km/s; NaN where there is no such value.
struct WideValues {
  int id = 0;  // catalogue number; -1 Sun, -2 Moon
  std::string name;
  EvaluationStatus status = EvaluationStatus::invalid;
  bool up = false;  // above the horizon
  double azimuth = 0, elevation = 0, range = 0;
  double range_rate = 0;                           // NaN for the Sun and the Moon
  double latitude = 0, longitude = 0, height = 0;  // the sub-satellite point
  double distance = 0;                             // from the Earth's centre
  double age_days = 0;                             // since the element epoch; NaN: no epoch
  // The pass under way or the next within the search window.
  bool pass_known = false;  // searched
  bool pass_found = false;
  std::optional<std::int64_t> aos;  // none while the pass is under way
  std::optional<std::int64_t> los;  // none when it does not set within the window
  double max_elevation = 0;
  bool visible = false;
};

// In the order a widening window shows them; `number` is the row's place in
// the current order, which the map's markers carry.
enum class Column {
  number,
  name,
  azimuth,
  elevation,
  range,
  range_rate,
  downlink,
  latitude,
  longitude,
  height,
  next_aos,
  countdown,
  max_elevation,
  visible,
  age,
};

// The longest name a row shows whole; a longer one is cut with "…".
constexpr int kLongestName = 24;

struct ColumnContext {
  int number_width = 1;            // digits of the largest row number
  int name_width = 4;              // characters of the longest name shown
  std::optional<double> downlink;  // Hz: the Doppler column is shown only with one
  bool local = false;              // next AOS in local time
};

// The context for these objects: number and name columns as wide as needed.
ColumnContext ContextFor(const std::vector<std::string>& names, std::optional<double> downlink,
                         bool local);

// The name as the row shows it: whole up to kLongestName characters, else
// cut and ended with "…".
std::string ShownName(const std::string& name);

int ColumnWidth(Column column, const ColumnContext& context);
const char* ColumnLabel(Column column);

// A row starts with one cell for the cursor's mark; the columns follow one
// blank apart, in order, as long as each fits whole in `width` cells.
std::vector<Column> ColumnsThatFit(int width, const ColumnContext& context);

// The text of one cell, not padded; empty where the object has no such
// value. `number` is the row's place (1 first).
std::string CellText(Column column, const ColumnContext& context, const WideValues& row, int number,
                     std::int64_t now);

// The label line and an object's line, each cell padded to its width (the
// name to the left, the rest to the right), after the mark's cell.
std::string LabelLine(const std::vector<Column>& columns, const ColumnContext& context);
std::string RowLine(const std::vector<Column>& columns, const ColumnContext& context,
                    const WideValues& row, int number, std::int64_t now, char mark = ' ');

// "12:34", "1:02:03": minutes and seconds, with hours from an hour on.
std::string Countdown(std::int64_t seconds);

}  // namespace tletrack::display
