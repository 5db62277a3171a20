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
#include "sky/station_look.h"
#include "sky/sunlight.h"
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
// A pass can be seen when the object is this high, lit, in a dark sky.
constexpr double kVisibleElevation = 10.0;  // degrees
constexpr double kDarkSky = -6.0;           // degrees of the Sun: civil twilight's end
constexpr std::int64_t kVisibleSpacing = 10;  // seconds between the moments tried
// The Sun's elevation changes by at most the Earth's turn, 15.04 degrees an hour.
constexpr double kSunFastest = 15.1 / 3600.0;  // degrees per second
// The shadow's turn with the Sun along the ecliptic, with room to spare.
constexpr double kAxisDrift = 0.1;  // km/s
// Below this --min-el every pass that climbs to 1 degree is to be found;
// from here on the search's own step, made for 5 degrees, serves.
constexpr double kOwnStepFrom = 5.0;  // degrees
constexpr double kLowestPeak = 1.0;   // degrees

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
  bool visible = false;
};

// One object as seen from the station.
class StationView {
 public:
  StationView(const ZvSatelliteData& record, const Observer& station, double min_el)
      : record_(record), station_(station), min_el_(min_el) {}

  ZvSatelliteData At(std::int64_t time) const {
    ZvSatelliteData copy = record_;
    copy.TimeT = time;
    copy.iflag = 1;
    Viewpoint(&copy);
    return copy;
  }

  Look LookAt(std::int64_t time) const { return LookOf(At(time)); }

  Look LookOf(const ZvSatelliteData& evaluated) const {
    double azimuth = 0;
    double elevation = sky::ElevationFrom(station_.station, evaluated, &azimuth);
    azimuth *= kDegreesPerRadian;
    if (azimuth < 0) azimuth += 360.0;
    if (station_.refraction) elevation = ApparentElevation(elevation);
    return {azimuth, elevation * kDegreesPerRadian};
  }

  // Lit by the Sun, at least 10 degrees up, and the Sun 6 degrees or more
  // below the horizon. When not, `unseen_for` receives how many seconds it
  // must stay so at least, from bounds on how fast each condition changes.
  bool VisibleAt(std::int64_t time, double* unseen_for = nullptr) const {
    double scratch = 0;
    double& unseen = unseen_for ? *unseen_for : scratch;
    unseen = 0;
    ZvSatelliteData sun{};
    sun.sat_id = kSunId;
    sun.TimeT = time;
    sol(&sun);
    const double sun_elevation = sky::ElevationFrom(station_.station, sun) * kDegreesPerRadian;
    if (sun_elevation > kDarkSky) unseen = (sun_elevation - kDarkSky) / kSunFastest;
    if (unseen > 0 && !unseen_for) return false;
    const ZvSatelliteData evaluated = At(time);
    if (StatusOf(evaluated) != EvaluationStatus::ok) return false;
    // Bounds the speed both over the ground and against the shadow.
    const double speed = std::sqrt(evaluated.xdot * evaluated.xdot +
                                   evaluated.ydot * evaluated.ydot +
                                   evaluated.zdot * evaluated.zdot) +
                         sky::kEarthSpin * evaluated.alt + kAxisDrift;
    const double depth = sky::ShadowDepth(evaluated, sun);
    // Out of the cylinder only through its wall: above the ground the object
    // cannot cross the Earth's side of it.
    if (depth > 0) unseen = std::max(unseen, depth / speed);
    const double below = kVisibleElevation - LookOf(evaluated).elevation;
    if (below > 0) {
      // The line of sight turns at most at speed / range, and the range
      // shrinks at most at speed; refraction can double an elevation's rate.
      const double room = below / kDegreesPerRadian / (station_.refraction ? 2.0 : 1.0);
      const double range = ObserveFrom(station_.station, evaluated).range;
      unseen = std::max(unseen, room * range / (speed * (1 + room)));
    }
    return unseen <= 0;
  }

  bool Visible(const Pass& pass, std::int64_t first, std::int64_t last) const {
    if (pass.highest.look.elevation < kVisibleElevation) return false;
    if (VisibleAt(pass.highest.time)) return true;
    for (std::int64_t t = first; t <= last;) {
      double unseen_for = 0;
      if (VisibleAt(t, &unseen_for)) return true;
      // Moments that cannot be seen yet are passed over.
      const double skip = std::min(unseen_for, static_cast<double>(last - first) + 1);
      t += std::max<std::int64_t>(1, static_cast<std::int64_t>(skip) / kVisibleSpacing) *
           kVisibleSpacing;
    }
    return false;
  }

  // The scan step for a search from `evaluated`: finer than the search's
  // own where passes under 5 degrees are asked for too.
  std::int64_t StepAt(const ZvSatelliteData& evaluated) const {
    if (min_el_ >= kOwnStepFrom) return sky::AosStep(evaluated);
    const EarthFixedVector p = StationPosition(station_.station);
    const double radius = std::max(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 6378.137);
    return sky::PassStep(evaluated, std::max(min_el_, kLowestPeak) / kDegreesPerRadian,
                           radius);
  }

  Event EventAt(std::int64_t time) const { return {time, LookAt(time)}; }

  // As the search decides it: rising is at or above the horizon, setting below.
  bool Meets(std::int64_t time, int rising) const {
    return sky::MeetsCrossingCondition(LookAt(time).elevation, rising);
  }

  // The next crossing after `from` (the object must not meet the condition
  // there), as the first whole second that meets it; 0 when none before `end`.
  std::int64_t NextCrossing(std::int64_t from, std::int64_t end, int rising) const {
    std::int64_t t = AOS_LOS(record_, from, end, station_.station, rising, station_.refraction,
                             StepAt(At(from)));
    if (t == 0) return 0;
    // The halving search ends near the crossing, on either side of it.
    if (Meets(t, rising)) {
      for (std::int64_t n = 0; n < kLongestWalk && t - 1 > from && Meets(t - 1, rising); ++n) --t;
    } else {
      for (std::int64_t n = 0; n < kLongestWalk && !Meets(t, rising); ++n) ++t;
    }
    return t;
  }

  // The highest elevation in [first, last], to the second: coarse samples
  // find the summit's neighbourhood, a ternary search the summit itself.
  Event Highest(std::int64_t first, std::int64_t last) const {
    const std::int64_t spacing = std::max<std::int64_t>(1, (last - first) / kSummitSamples);
    std::int64_t best = first;
    double best_elevation = LookAt(first).elevation;
    for (std::int64_t t = first + spacing; t <= last; t += spacing) {
      const double elevation = LookAt(t).elevation;
      if (elevation > best_elevation) {
        best = t;
        best_elevation = elevation;
      }
    }
    std::int64_t lo = std::max(first, best - spacing);
    std::int64_t hi = std::min(last, best + spacing);
    while (hi - lo > 2) {
      const std::int64_t m1 = lo + (hi - lo) / 3;
      const std::int64_t m2 = hi - (hi - lo) / 3;
      if (LookAt(m1).elevation < LookAt(m2).elevation) {
        lo = m1 + 1;
      } else {
        hi = m2 - 1;
      }
    }
    Event highest = EventAt(lo);
    for (std::int64_t t = lo + 1; t <= hi; ++t) {
      const Event candidate = EventAt(t);
      if (candidate.look.elevation > highest.look.elevation) highest = candidate;
    }
    return highest;
  }

  // The pass that starts at `start` (a rise, or the window's start with the
  // object up), followed to its set.
  Pass PassFrom(std::int64_t start, bool risen_here, std::int64_t end) const {
    Pass pass;
    if (risen_here) pass.aos = EventAt(start);
    const std::int64_t set = NextCrossing(start, end + kLosBeyondWindow, 0);
    if (set != 0) pass.los = EventAt(set);
    // A pass without an end has its summit looked for in the window only.
    const std::int64_t last = set != 0 ? set : std::max(start, end);
    pass.highest = Highest(start, last);
    if (record_.sat_id >= 0) pass.visible = Visible(pass, start, last);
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
      const std::int64_t step = StepAt(At(cursor));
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
  ZvSatelliteData record_;
  Observer station_;
  double min_el_;
};

const std::vector<std::string> kKeys = {"id",     "name", "aos",    "aos_az",  "max_time",
                                        "max_el", "los",  "los_az", "visible", "status"};

Cell TimeCell(const std::optional<Event>& event, bool local) {
  return event ? Cell::Text(TimeText(event->time, local)) : Cell::Empty();
}

// One line of the list and the moment it sorts by with --sort time.
struct Line {
  std::int64_t sort_time;
  std::vector<Cell> cells;
};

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
  if (ReadStationFile(options.station_file, &station, &error, options.geodetic) !=
      StationError::none) {
    return Fail(2, error);
  }
  const Observer observer = ObserverOf(station, options.geodetic, options.refraction);
  const bool local = options.local_time;
  std::vector<ZvSatelliteData> records;
  if (!LoadTrackedObjects(options, &records, &error)) return Fail(2, error);

  const std::int64_t start = options.from.value_or(Now());
  const std::int64_t end =
      start + std::llround(options.days.value_or(1.0) * static_cast<double>(kSecondsPerDay));
  const Format format =
      options.format.value_or(Format::csv) == Format::json ? Format::json : Format::csv;

  RecordWriter writer(stdout, format, kKeys);
  std::vector<Line> lines;  // held back only to be sorted
  auto emit = [&](Line line) {
    if (options.sort_by_time) {
      lines.push_back(std::move(line));
    } else {
      writer.Row(line.cells);
    }
  };
  for (const ZvSatelliteData& record : records) {
    const StationView view(record, observer, options.min_el);
    const ZvSatelliteData first = view.At(start);
    const Cell id = Cell::Integer(record.sat_id);
    const Cell name = Cell::Text(PrintableName(first.name));
    const EvaluationStatus status = StatusOf(first);
    if (status != EvaluationStatus::ok) {
      emit({start,
            {id, name, Cell::Empty(), Cell::Empty(), Cell::Empty(), Cell::Empty(), Cell::Empty(),
             Cell::Empty(), Cell::Empty(), Cell::Text(StatusText(status))}});
      continue;
    }
    for (const Pass& pass : view.PassesIn(start, end)) {
      if (pass.highest.look.elevation < options.min_el) continue;
      if (options.visible_only && !pass.visible) continue;
      // The Sun and the Moon are not looked at against the sky.
      const Cell visible =
          record.sat_id < 0 ? Cell::Empty() : Cell::Text(pass.visible ? "yes" : "no");
      emit({pass.aos ? pass.aos->time : start,
            {id, name, TimeCell(pass.aos, local), AzimuthCell(pass.aos),
             Cell::Text(TimeText(pass.highest.time, local)),
             Cell::Fixed(pass.highest.look.elevation, 2), TimeCell(pass.los, local),
             AzimuthCell(pass.los), visible, Cell::Text(StatusText(status))}});
    }
  }
  // Ties keep the element file's order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.sort_time < b.sort_time; });
  for (const Line& line : lines) writer.Row(line.cells);
  writer.Finish();
  return 0;
}

}  // namespace tletrack::cli
