// --passes: every pass of every object over the station within a window,
// with its rise, highest point and set.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/ordered_work.h"
#include "cli/record_writer.h"
#include "cli/standard_output.h"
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

// One object as seen from the station, its orbit prepared once.
class StationView {
 public:
  StationView(const ZvSatelliteData& record, const Observer& station, double min_el)
      : record_(record),
        station_(station),
        min_el_(min_el),
        view_(Orbit::OfRecord(record), station.station, station.refraction) {}

  // The search asks for the same moment several times in a row (its step,
  // its start, the status of a rise): the last record is kept.
  const ZvSatelliteData& At(std::int64_t time) const {
    if (!last_ || last_time_ != time) {
      last_ = view_.RecordAt(time);
      last_time_ = time;
    }
    return *last_;
  }

  // LookOf the record at `time`, without the geodetic point.
  Look LookAt(std::int64_t time) const {
    double azimuth = 0;
    const double elevation = view_.ElevationAt(time, &azimuth);
    azimuth *= kDegreesPerRadian;
    if (azimuth < 0) azimuth += 360.0;
    return {azimuth, elevation * kDegreesPerRadian};
  }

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
  bool Meets(std::int64_t time, int rising) const { return view_.Meets(time, rising); }

  // The next crossing after `from` (the object must not meet the condition
  // there), as the first whole second that meets it; 0 when none before `end`.
  std::int64_t NextCrossing(std::int64_t from, std::int64_t end, int rising) const {
    const ZvSatelliteData start = At(from);
    std::int64_t t = sky::NextCrossing(view_, start, from, end, rising, StepAt(start));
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
  // elevations compare: rough sines (where the view has them) decide when
  // they lie clearly apart, for the elevation grows with its sine much
  // faster than rounding; the elevations themselves decide otherwise.
  bool Above(std::int64_t a, double sine_a, std::int64_t b, double sine_b) const {
    const double apart = sine_a - sine_b;
    if (apart > 4 * sky::HorizonView::kRoughSineError) return true;
    if (apart < -4 * sky::HorizonView::kRoughSineError) return false;
    return LookAt(a).elevation > LookAt(b).elevation;
  }

  double Sine(std::int64_t time) const { return view_.RoughElevationSine(time); }

  // The first of the samples first, first + spacing, ... (to last) with the
  // highest elevation. Where the view bounds how the sine bends, every
  // fourth sample is evaluated first; a sample between them whose sine
  // cannot reach the best one's (the tangent from an evaluated neighbour
  // plus the most it can bend) cannot be the highest and is never
  // evaluated. The others are, and the first highest of them is the answer.
  std::int64_t HighestSample(std::int64_t first, std::int64_t last, std::int64_t spacing) const {
    const std::size_t count = static_cast<std::size_t>((last - first) / spacing) + 1;
    struct Sample {
      bool evaluated = false, sloped = false;
      sky::HorizonView::Slope slope{};
    };
    std::vector<Sample> samples(count);
    auto time_of = [&](std::size_t i) { return first + static_cast<std::int64_t>(i) * spacing; };
    auto evaluate = [&](std::size_t i) {
      Sample& sample = samples[i];
      sample.evaluated = true;
      sample.sloped = view_.RoughSlopeAt(time_of(i), &sample.slope);
      if (!sample.sloped) sample.slope.sine = Sine(time_of(i));
    };
    constexpr std::size_t kStride = 4;
    for (std::size_t i = 0; i < count; i += kStride) evaluate(i);
    if (!samples[count - 1].evaluated) evaluate(count - 1);
    auto best_of_evaluated = [&] {
      std::size_t best = 0;
      for (std::size_t i = 1; i < count; ++i) {
        if (samples[i].evaluated &&
            Above(time_of(i), samples[i].slope.sine, time_of(best), samples[best].slope.sine)) {
          best = i;
        }
      }
      return best;
    };
    const double best_sine = samples[best_of_evaluated()].slope.sine;
    for (std::size_t i = 0; i < count; ++i) {
      if (samples[i].evaluated) continue;
      const std::size_t left = i / kStride * kStride;
      const std::size_t right = std::min(left + kStride, count - 1);
      double reach = std::numeric_limits<double>::infinity();
      for (const std::size_t n : {left, right}) {
        const Sample& near = samples[n];
        if (!near.sloped) continue;
        const double h = static_cast<double>(time_of(i) - time_of(n));
        reach = std::min(reach, near.slope.sine + near.slope.rate * h +
                                    sky::HorizonView::SlopeSlack(near.slope, std::fabs(h)));
      }
      if (!(reach < best_sine - 4 * sky::HorizonView::kRoughSineError)) evaluate(i);
    }
    return time_of(best_of_evaluated());
  }

  // The highest elevation in [first, last], to the second: coarse samples
  // find the summit's neighbourhood, a ternary search the summit itself.
  Event Highest(std::int64_t first, std::int64_t last) const {
    const std::int64_t spacing = std::max<std::int64_t>(1, (last - first) / kSummitSamples);
    const std::int64_t best = HighestSample(first, last, spacing);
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
  sky::HorizonView view_;
  mutable std::optional<ZvSatelliteData> last_;
  mutable std::int64_t last_time_ = 0;
};

const std::vector<std::string> kKeys = {"id",     "name", "aos",    "aos_az",  "max_time",
                                        "max_el", "los",  "los_az", "visible", "status"};

// A time cell: ISO UTC written in place, or the local time's text kept in
// `text` for as long as the cell is used.
Cell TimeCell(std::int64_t time, bool local, std::string* text) {
  if (!local) return Cell::Time(time);
  *text = TimeText(time, true);
  return text->empty() ? Cell::Empty() : Cell::Text(*text);
}

// One formatted line of the list and the moment it sorts by with --sort time.
struct Line {
  std::int64_t sort_time;
  std::string text;
};

Cell AzimuthCell(const std::optional<Event>& event) {
  return event ? Cell::Fixed(event->look.azimuth, 2) : Cell::Empty();
}

// The lines of one object: its passes, or one line saying why it has none;
// each goes to `emit` with the moment it sorts by.
template <typename Emit>
void ObjectLines(const RecordWriter& writer, const ZvSatelliteData& record,
                 const Observer& observer, const Options& options, std::int64_t start,
                 std::int64_t end, std::string* scratch, const Emit& emit) {
  const bool local = options.local_time;
  const StationView view(record, observer, options.min_el);
  const ZvSatelliteData first = view.At(start);
  const Cell id = Cell::Integer(record.sat_id);
  const std::string name_text = PrintableName(first.name);
  const Cell name = Cell::Text(name_text);
  const EvaluationStatus status = StatusOf(first);
  if (status != EvaluationStatus::ok) {
    writer.FormatRow(scratch, {id, name, Cell::Empty(), Cell::Empty(), Cell::Empty(), Cell::Empty(),
                               Cell::Empty(), Cell::Empty(), Cell::Empty(),
                               Cell::Text(StatusText(status))});
    emit(start);
    return;
  }
  std::string aos_text, max_text, los_text;  // local times only
  for (const Pass& pass : view.PassesIn(start, end)) {
    if (pass.highest.look.elevation < options.min_el) continue;
    if (options.visible_only && !pass.visible) continue;
    // The Sun and the Moon are not looked at against the sky.
    const Cell visible = record.sat_id < 0 ? Cell::Empty() : Cell::Text(pass.visible ? "yes" : "no");
    writer.FormatRow(scratch, {id, name,
                               pass.aos ? TimeCell(pass.aos->time, local, &aos_text) : Cell::Empty(),
                               AzimuthCell(pass.aos), TimeCell(pass.highest.time, local, &max_text),
                               Cell::Fixed(pass.highest.look.elevation, 2),
                               pass.los ? TimeCell(pass.los->time, local, &los_text) : Cell::Empty(),
                               AzimuthCell(pass.los), visible, Cell::Text(StatusText(status))});
    emit(pass.aos ? pass.aos->time : start);
  }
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
  std::vector<ZvSatelliteData> records;
  if (!LoadTrackedObjects(options, &records, &error)) return Fail(2, error);

  const std::int64_t start = options.from.value_or(Now());
  const std::int64_t end =
      start + std::llround(options.days.value_or(1.0) * static_cast<double>(kSecondsPerDay));
  const Format format =
      options.format.value_or(Format::csv) == Format::json ? Format::json : Format::csv;

  RecordWriter writer(stdout, format, kKeys);
  const int jobs = options.jobs.value_or(DefaultJobs());
  auto put = [&](const std::string& chunk) {
    writer.Put(chunk);
    return !writer.failed();
  };
  if (!options.sort_by_time) {
    // Each object's lines go out as one chunk, in the element file's order.
    ProduceInOrder(
        records.size(), jobs,
        [&](std::size_t unit, std::string* chunk) {
          ObjectLines(writer, records[unit], observer, options, start, end, chunk,
                      [](std::int64_t) {});
        },
        put);
    return FinishStandardOutput(writer.Finish());
  }
  // Sorted: every line is held back with its moment, per object, then all
  // are sorted; ties keep the element file's order.
  std::vector<std::vector<Line>> held(records.size());
  ProduceInOrder(
      records.size(), jobs,
      [&](std::size_t unit, std::string*) {
        std::string text;
        ObjectLines(writer, records[unit], observer, options, start, end, &text,
                    [&](std::int64_t sort_time) {
                      held[unit].push_back({sort_time, text});
                      text.clear();
                    });
      },
      [](const std::string&) { return true; });
  std::vector<Line> lines;
  for (std::vector<Line>& object_lines : held) {
    for (Line& line : object_lines) lines.push_back(std::move(line));
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.sort_time < b.sort_time; });
  for (const Line& line : lines) {
    if (!put(line.text)) break;
  }
  return FinishStandardOutput(writer.Finish());
}

}  // namespace tletrack::cli
