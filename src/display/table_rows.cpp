#include "display/table_rows.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/time_text.h"
#include "display/console.h"

namespace tletrack::display {

namespace {
constexpr double kDegree = 0.017453292519943295;  // radians per degree

// Columns where the fields of each layout begin (1-based).
constexpr int kFieldColumn = 15;
constexpr int kSubsatColumn = 14;
constexpr int kRangeColumn = 29;
constexpr int kZuluColumn = 39;
constexpr int kStatusColumn = 16;  // under "Elev."

// The row is built the way the screen has always built it: a 43-byte line,
// the name first, each field printed over it from its column.
constexpr std::size_t kLineSize = 43;

void PutAt(char* Line, int column, const char* text) {
  const std::size_t at = static_cast<std::size_t>(column - 1);
  std::size_t n = std::strlen(text);
  if (at + n > kLineSize - 1) n = kLineSize - 1 - at;
  std::memcpy(Line + at, text, n);
  Line[at + n] = '\0';
}

template <typename... Values>
void PrintAt(char* Line, int column, const char* format, Values... values) {
  char field[64];
  std::snprintf(field, sizeof field, format, values...);
  PutAt(Line, column, field);
}

bool Finite(const LookAngles& look) {
  return std::isfinite(look.azimuth) && std::isfinite(look.elevation) &&
         std::isfinite(look.range);
}

}  // namespace

TableMode ModeOf(bool aos_mode, bool subsat_mode) {
  if (subsat_mode) return TableMode::subsat;
  return aos_mode ? TableMode::aos : TableMode::look_angles;
}

ZvSatelliteData Evaluate(const ZvSatelliteData& stored, std::int64_t clock_time) {
  ZvSatelliteData TempKeps = stored;
  TempKeps.TimeT = clock_time;
  TempKeps.iflag = 1;
  Viewpoint(&TempKeps);
  return TempKeps;
}

LookAngles InDegrees(double azimuth, double elevation, double range) {
  LookAngles look{azimuth / kDegree, elevation / kDegree, range};
  while (std::isfinite(look.azimuth) && look.azimuth < 0) look.azimuth += 360.0;
  return look;
}

LookAngles Observe(const ZvSatelliteData& evaluated, double StationLat, double StationLon) {
  double az = 0, el = 0, range = 0;
  SatelliteObservation(evaluated, StationLat, StationLon, &az, &el, &range);
  return InDegrees(az, el, range);
}

LookAngles Observe(const ZvSatelliteData& evaluated, const cli::Observer& observer) {
  const Observation seen = ObserveFrom(observer.station, evaluated);
  const double elevation =
      observer.refraction ? ApparentElevation(seen.elevation) : seen.elevation;
  LookAngles look = InDegrees(seen.azimuth, elevation, seen.range);
  look.range_rate = seen.range_rate;
  return look;
}

// An evaluation the tracker called good can still leave a direction that is
// not a number (an object exactly at the station, say).
EvaluationStatus RowStatus(const ZvSatelliteData& evaluated, const LookAngles& look) {
  const EvaluationStatus status = StatusOf(evaluated);
  if (status != EvaluationStatus::ok) return status;
  if (!Finite(look) || !std::isfinite(evaluated.GeodeticLat) || !std::isfinite(evaluated.lon) ||
      !std::isfinite(evaluated.GeodeticAltitude))
    return EvaluationStatus::invalid;
  return status;
}
RowLayout LayoutOf(TableMode mode, EvaluationStatus status, double elevation) {
  if (status != EvaluationStatus::ok) return RowLayout::unusable;
  if (elevation < 0 && mode == TableMode::aos) return RowLayout::next_aos;
  if (elevation < 0 && mode == TableMode::subsat) return RowLayout::subsat;
  return RowLayout::look_angles;
}

bool Highlighted(const ZvSatelliteData& evaluated, const LookAngles& look) {
  return RowStatus(evaluated, look) == EvaluationStatus::ok && look.elevation > 0;
}

std::string TableRow(const ZvSatelliteData& evaluated, const LookAngles& look, TableMode mode,
                     std::int64_t next_aos) {
  char Line[kLineSize] = {};
  // A longer name is cut to the buffer.
  PutAt(Line, 1, std::string(evaluated.name, strnlen(evaluated.name, sizeof evaluated.name)).c_str());
  const EvaluationStatus status = RowStatus(evaluated, look);
  switch (LayoutOf(mode, status, look.elevation)) {
    case RowLayout::look_angles:
      PrintAt(Line, kFieldColumn, "%6.2f %7.2f", look.elevation, look.azimuth);
      PrintAt(Line, kRangeColumn, " %11.1f", look.range);
      break;
    case RowLayout::subsat: {
      const char north_south = std::sin(evaluated.GeodeticLat) > 0 ? 'N' : 'S';
      const char east_west = std::sin(evaluated.lon) > 0 ? 'E' : 'W';
      PrintAt(Line, kSubsatColumn, " %5.1f%c %6.1f%c", std::fabs(evaluated.GeodeticLat) / kDegree,
              north_south, std::fabs(evaluated.lon) / kDegree, east_west);
      PrintAt(Line, kRangeColumn, " %11.1f", evaluated.GeodeticAltitude);
      break;
    }
    case RowLayout::next_aos:
      if (next_aos == 0) {
        PutAt(Line, kFieldColumn, kNoAosText);
        break;
      }
      PutAt(Line, kFieldColumn, cli::ClockText(next_aos).c_str());
      PutAt(Line, kZuluColumn, " Z");
      break;
    case RowLayout::unusable:
      // No numbers: the rest of a long name must not show through either.
      std::memset(Line + kFieldColumn - 1, 0, kLineSize - kFieldColumn + 1);
      PutAt(Line, kStatusColumn, StatusText(status));
      break;
  }
  // The gaps the fields left after the name become blanks, and so does
  // anything in the name that would not take one cell.
  std::string text(kRowWidth, ' ');
  for (int i = 0; i < kRowWidth; ++i) {
    const auto c = static_cast<unsigned char>(Line[i]);
    if (c >= 0x20 && c != 0x7f) text[static_cast<std::size_t>(i)] = static_cast<char>(c);
  }
  return text;
}

bool AosSearchDue(std::int64_t kept, std::int64_t clock_time) {
  return kept == 0 || kept < clock_time;
}

std::int64_t KeptAos(std::int64_t found, std::int64_t clock_time) {
  return found == 0 ? clock_time + kAosWindow : found;
}

std::int64_t SearchNextAos(const ZvSatelliteData& evaluated, std::int64_t clock_time,
                           double StationLat, double StationLon) {
  // The station goes in double precision: narrowing it would only move it
  // by up to a few metres.
  return AOS_LOS(evaluated, clock_time, clock_time + kAosWindow, StationLat, StationLon, 1);
}

std::int64_t SearchNextAos(const ZvSatelliteData& evaluated, std::int64_t clock_time,
                           const cli::Observer& observer) {
  return AOS_LOS(evaluated, clock_time, clock_time + kAosWindow, observer.station, 1,
                 observer.refraction);
}

bool ApplyKey(int code, int birds, int* offset) {
  if (code == 0) return false;  // a prefix: its scan code follows
  bool ends = false;
  switch (code) {
    case kScanPageDown: *offset -= 10; break;
    case kScanDown: *offset -= 1; break;
    case kScanPageUp: *offset += 10; break;
    case kScanUp: *offset += 1; break;
    default: ends = true; break;
  }
  if (*offset + 9 >= birds) *offset = birds - 10;
  if (*offset < 0) *offset = 0;
  return ends;
}

}  // namespace tletrack::display
