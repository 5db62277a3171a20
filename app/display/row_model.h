// What one row of the live table shows, built before anything is drawn:
// the object evaluated and observed, its highlight, and its next AOS where
// the row's layout asks for one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "options/station_file.h"
#include "output/screen_text.h"
#include "output/table_rows.h"
#include "tletrack.h"

namespace tletrack::display {

struct TrackingState {
  std::vector<ZvSatelliteData> Keps;  // the stored records, never evaluated
  std::vector<Orbit> orbits;          // one prepared orbit per stored record
  std::vector<std::int64_t> AOS;      // next AOS per record, 0 while unknown
  std::vector<bool> NoAos;            // the kept entry stands for no rise in a day
  std::vector<bool> stale;            // far from the clock at the start (marked "~")
  cli::Frame frame;
  // Where the options put the station (on the sphere unless `geodetic`).
  Observer observer;
  int offset = 0;  // the record on row 6
};

// Builds the orbits of the stored records that have none yet.
void PrepareOrbits(TrackingState& state);

struct RowModel {
  ZvSatelliteData evaluated;  // a private copy at the row's moment
  Look look;
  bool highlighted = false;
  // The layout shows the next AOS, and the kept one is unknown or has passed.
  bool aos_search_due = false;
  std::int64_t next_aos = 0;  // 0: none within the day, or not shown
  bool stale = false;         // the name gets the "~" of a stale set
};

// The record `bird` evaluated at `evaluation_time` and observed from the
// state's station; the next AOS is the kept one (its search, if due, is left
// to SearchRowAos).
RowModel ObserveRow(TrackingState& state, int bird, std::int64_t clock_time,
                    std::int64_t evaluation_time);

// Searches the next AOS from `clock_time` and keeps it for the record.
void SearchRowAos(TrackingState& state, int bird, std::int64_t clock_time, RowModel* row);

// The 40 characters of the row.
std::string RowText(const TrackingState& state, const RowModel& row);

}  // namespace tletrack::display
