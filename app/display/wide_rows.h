// The objects of the full-window display evaluated for the station: every
// object once a second (the header counts those up, the orders compare them
// all), and the current or next pass of each, kept until it has ended. The
// only part of the display that evaluates orbits.
#pragma once

#include <cstdint>
#include <vector>

#include "display/text_map.h"
#include "display/wide_columns.h"
#include "options/station_file.h"
#include "tletrack.h"

namespace tletrack::display {

// How far ahead a pass search looks for the next rise.
constexpr std::int64_t kPassWindow = 86400;

class WideRows {
 public:
  // `records` parsed, on their family, the Sun and the Moon included.
  WideRows(const std::vector<ZvSatelliteData>& records, const Observer& observer);
  ~WideRows();
  WideRows(const WideRows&) = delete;
  WideRows& operator=(const WideRows&) = delete;

  std::size_t size() const { return values_.size(); }
  // Every object at `now`, with the pass kept for it; or only `objects`.
  void Evaluate(std::int64_t now);
  void Evaluate(std::int64_t now, const std::vector<int>& objects);
  const std::vector<WideValues>& Values() const { return values_; }
  int UpCount() const;

  // Searches the pass of every object of `first` whose kept one has run out
  // (the rows on the screen), then of the others in turn until
  // `budget_seconds` of work have been spent.
  void UpdatePasses(std::int64_t now, const std::vector<int>& first, double budget_seconds);
  // Whether every object's pass is known and holds at `now`.
  bool PassesComplete(std::int64_t now) const;

  // The ground track from one orbit before `now` to one orbit after, in
  // pieces that do not cross the 180 degree meridian; none for the Sun and
  // the Moon.
  std::vector<std::vector<GroundPoint>> GroundTrack(std::size_t object, std::int64_t now) const;
  GroundPoint SunPoint(std::int64_t now) const;
  GroundPoint StationPoint() const;

 private:
  struct Kept;  // a pass summary
  bool Due(std::size_t object, std::int64_t now) const;
  void Search(std::size_t object, std::int64_t now);
  void Merge(std::size_t object);
  void Fill(std::size_t object, std::int64_t now);

  Observer observer_;
  OrbitBatch batch_;
  Orbit sun_;
  std::vector<Kept> kept_;
  std::vector<double> epochs_;
  std::vector<ZvSatelliteData> evaluated_;
  std::vector<WideValues> values_;
  std::size_t next_ = 0;  // where the background search goes on
};

}  // namespace tletrack::display
