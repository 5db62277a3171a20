// --passes: every pass of every object over the station within a window,
// with its rise, highest point and set.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "cli/commands.h"
#include "cli/record_writer.h"
#include "cli/station_file.h"
#include "cli/time_text.h"
#include "cli/tracked_objects.h"
#include "sky/aos_prediction.h"
#include "tletrack.h"

namespace tletrack::cli {

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr double kDegreesPerRadian = 57.29577951308232;
// A pass that begins in the window is followed this far past its end.
constexpr std::int64_t kLosBeyondWindow = kSecondsPerDay;
// The search's answer lies within seconds of the crossing; this bounds the
// walk to the exact second should it not.
constexpr std::int64_t kLongestWalk = 3600;
// Samples across a pass before the summit is narrowed down.
constexpr std::int64_t kSummitSamples = 48;

struct Look {
  double azimuth;    // degrees, 0-360
  double elevation;  // degrees
};

struct Event {
  std::int64_t time;
  Look look;
};

struct Pass {
  std::optional<Event> aos;  // none when the object was already up
  Event highest;
  std::optional<Event> los;  // none when it has not set a day after the window
};

// One object as seen from the station, its orbit prepared once.
class StationView {
 public:
  StationView(const ZvSatelliteData& record, const Station& station)
      : view_(Orbit::OfRecord(record), station.lat, station.lon) {}

  ZvSatelliteData At(std::int64_t time) const { return view_.RecordAt(time); }

  Look LookAt(std::int64_t time) const {
    const sky::LookVector look = view_.LookAt(time);
    double azimuth = sky::AzimuthOf(look) * kDegreesPerRadian;
    if (azimuth < 0) azimuth += 360.0;
    return {azimuth, sky::ElevationOf(look) * kDegreesPerRadian};
  }

  Event EventAt(std::int64_t time) const { return {time, LookAt(time)}; }

  // As the search decides it: rising is at or above the horizon, setting below.
  bool Meets(std::int64_t time, int rising) const { return view_.Meets(time, rising); }

  // The next crossing after `from` (the object must not meet the condition
  // there), as the first whole second that meets it; 0 when none before `end`.
  std::int64_t NextCrossing(std::int64_t from, std::int64_t end, int rising) const {
    std::int64_t t = sky::NextCrossing(view_, from, end, rising);
    if (t == 0) return 0;
    // The halving search ends near the crossing, on either side of it.
    if (Meets(t, rising)) {
      for (std::int64_t n = 0; n < kLongestWalk && t - 1 > from && Meets(t - 1, rising); ++n) --t;
    } else {
      for (std::int64_t n = 0; n < kLongestWalk && !Meets(t, rising); ++n) ++t;
    }
    return t;
  }

  // Whether the elevation at a is above the one at b, exactly as the
  // elevations compare: the rough sines decide when they lie clearly apart
  // (the elevation grows with its sine much faster than rounding), the
  // elevations themselves otherwise.
  bool Above(std::int64_t a, double sine_a, std::int64_t b, double sine_b) const {
    const double apart = sine_a - sine_b;
    if (apart > 4 * sky::HorizonView::kRoughSineError) return true;
    if (apart < -4 * sky::HorizonView::kRoughSineError) return false;
    return LookAt(a).elevation > LookAt(b).elevation;
  }

  double Sine(std::int64_t time) const { return view_.RoughElevationSine(time); }

  // The highest elevation in [first, last], to the second: coarse samples
  // find the summit's neighbourhood, a ternary search the summit itself.
  Event Highest(std::int64_t first, std::int64_t last) const {
    const std::int64_t spacing = std::max<std::int64_t>(1, (last - first) / kSummitSamples);
    std::int64_t best = first;
    double best_sine = Sine(first);
    for (std::int64_t t = first + spacing; t <= last; t += spacing) {
      const double sine = Sine(t);
      if (Above(t, sine, best, best_sine)) {
        best = t;
        best_sine = sine;
      }
    }
    std::int64_t lo = std::max(first, best - spacing);
    std::int64_t hi = std::min(last, best + spacing);
    while (hi - lo > 2) {
      const std::int64_t m1 = lo + (hi - lo) / 3;
      const std::int64_t m2 = hi - (hi - lo) / 3;
      if (Above(m2, Sine(m2), m1, Sine(m1))) {
        lo = m1 + 1;
      } else {
        hi = m2 - 1;
      }
    }
    std::int64_t highest = lo;
    double highest_sine = Sine(lo);
    for (std::int64_t t = lo + 1; t <= hi; ++t) {
      const double sine = Sine(t);
      if (Above(t, sine, highest, highest_sine)) {
        highest = t;
        highest_sine = sine;
      }
    }
    return EventAt(highest);
  }

  // The pass that starts at `start` (a rise, or the window's start with the
  // object up), followed to its set.
  Pass PassFrom(std::int64_t start, bool risen_here, std::int64_t end) const {
    Pass pass;
    if (risen_here) pass.aos = EventAt(start);
    const std::int64_t set = NextCrossing(start, end + kLosBeyondWindow, 0);
    if (set != 0) pass.los = EventAt(set);
    // A pass without an end has its summit looked for in the window only.
    pass.highest = Highest(start, set != 0 ? set : std::max(start, end));
    return pass;
  }

  std::vector<Pass> PassesIn(std::int64_t start, std::int64_t end) const {
    std::vector<Pass> passes;
    std::int64_t cursor = start;
    if (Meets(start, 1)) {
      passes.push_back(PassFrom(start, false, end));
      if (!passes.back().los) return passes;
      cursor = passes.back().los->time;
    }
    while (cursor < end) {
      // The search gives nothing for a crossing in its last two steps; a
      // rise just before the window's end must still be found.
      const std::int64_t step = sky::AosStep(At(cursor));
      if (step == 0) break;
      const std::int64_t rise = NextCrossing(cursor, end + 2 * step + 1, 1);
      // Each step moves forward, so the loop ends for any orbit.
      if (rise <= cursor || rise >= end) break;
      // A set that decays in the window has no further passes.
      if (StatusOf(At(rise)) != EvaluationStatus::ok) break;
      passes.push_back(PassFrom(rise, true, end));
      if (!passes.back().los || passes.back().los->time <= rise) break;
      cursor = passes.back().los->time;
    }
    return passes;
  }

 private:
  sky::HorizonView view_;
};

const std::vector<std::string> kKeys = {"id",     "name", "aos",    "aos_az", "max_time",
                                        "max_el", "los",  "los_az", "status"};

Cell TimeCell(const std::optional<Event>& event) {
  return event ? Cell::Text(IsoTime(event->time)) : Cell::Empty();
}

Cell AzimuthCell(const std::optional<Event>& event) {
  return event ? Cell::Fixed(event->look.azimuth, 2) : Cell::Empty();
}
}  // namespace

int RunPasses(const Options& options) {
  if (options.station_file.empty()) {
    return Fail(2, "missing station file: --passes needs 'station FILE'");
  }
  Station station;
  std::string error;
  if (ReadStationFile(options.station_file, &station, &error) != StationError::none) {
    return Fail(2, error);
  }
  std::vector<ZvSatelliteData> records;
  if (!LoadTrackedObjects(options, &records, &error)) return Fail(2, error);

  const std::int64_t start = options.from.value_or(Now());
  const std::int64_t end =
      start + std::llround(options.days.value_or(1.0) * static_cast<double>(kSecondsPerDay));
  const Format format =
      options.format.value_or(Format::csv) == Format::json ? Format::json : Format::csv;

  RecordWriter writer(stdout, format, kKeys);
  for (const ZvSatelliteData& record : records) {
    const StationView view(record, station);
    const ZvSatelliteData first = view.At(start);
    const Cell id = Cell::Integer(record.sat_id);
    const Cell name = Cell::Text(PrintableName(first.name));
    const EvaluationStatus status = StatusOf(first);
    if (status != EvaluationStatus::ok) {
      writer.Row({id, name, Cell::Empty(), Cell::Empty(), Cell::Empty(), Cell::Empty(),
                  Cell::Empty(), Cell::Empty(), Cell::Text(StatusText(status))});
      continue;
    }
    for (const Pass& pass : view.PassesIn(start, end)) {
      writer.Row({id, name, TimeCell(pass.aos), AzimuthCell(pass.aos),
                  Cell::Text(IsoTime(pass.highest.time)),
                  Cell::Fixed(pass.highest.look.elevation, 2), TimeCell(pass.los),
                  AzimuthCell(pass.los), Cell::Text(StatusText(status))});
    }
  }
  writer.Finish();
  return 0;
}

}  // namespace tletrack::cli
