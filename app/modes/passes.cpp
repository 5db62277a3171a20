// --passes: every pass of every object over the station within a window,
// with its rise, highest point and set, as the library's pass finder gives
// them, in CSV or JSON.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/element_age.h"
#include "input/tracked_objects.h"
#include "modes/modes.h"
#include "modes/sky_plot.h"
#include "options/station_file.h"
#include "options/time_text.h"
#include "output/fail.h"
#include "output/ordered_work.h"
#include "output/record_writer.h"
#include "output/standard_output.h"
#include "output/svg.h"
#include "tletrack.h"

namespace tletrack::cli {

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;

const std::vector<std::string> kKeys = {"id",       "name",     "aos",   "aos_az",
                                        "max_time", "max_el",   "los",   "los_az",
                                        "visible",  "age_days", "status"};

// A time cell: ISO UTC written in place, or the local time's text kept in
// `text` for as long as the cell is used.
Cell TimeCell(std::int64_t time, bool local, std::string* text) {
  if (!local) return Cell::Time(time);
  *text = TimeText(time, true);
  return text->empty() ? Cell::Empty() : Cell::Text(*text);
}

// Days from the set's epoch to a row's time (a pass's highest point, the
// one moment every pass has); empty for the Sun and the Moon.
Cell AgeCell(const ZvSatelliteData& record, double seconds) {
  return Cell::Fixed(ElementAgeDays(record, seconds), 1);
}

// One formatted line of the list and the moment it sorts by with --sort time.
struct Line {
  std::int64_t sort_time;
  std::string text;
};

// Degrees as the pass list has always had them: multiplied out of radians.
Cell AzimuthCell(const std::optional<PassEvent>& event) {
  return event ? Cell::Fixed(event->azimuth * kDegreesPerRadian, 2) : Cell::Empty();
}

// A look at most this often along a plotted pass, and at most this many.
constexpr double kPlotStep = 10.0;
constexpr int kMostPlotPoints = 720;

SkyEvent SkyEventOf(const PassEvent& event) {
  return {event.time.seconds, event.azimuth * kDegreesPerRadian,
          event.elevation * kDegreesPerRadian};
}

// The pass as the sky plot draws it: its events, and its path looked at
// from rise to set, each look marked when the Sun lights the object in a
// dark sky.
SkyPass PlotPass(const ZvSatelliteData& record, const std::string& name, const Pass& pass,
                 const Observer& observer, std::int64_t start) {
  SkyPass plotted;
  plotted.id = record.sat_id;
  plotted.name = name;
  if (pass.rise) plotted.aos = SkyEventOf(*pass.rise);
  plotted.summit = SkyEventOf(pass.summit);
  if (pass.set) plotted.los = SkyEventOf(*pass.set);
  plotted.visible = pass.visible;
  const Orbit body = Orbit::OfRecord(record);
  std::vector<ZvSatelliteData> sun_record;
  AddSunAndMoon(&sun_record, true, false);
  const Orbit sun = Orbit::OfRecord(sun_record.front());
  const Observer& seen = observer;
  const double first = static_cast<double>(pass.rise ? pass.rise->time.seconds : start);
  // Still up a day on: the path ends where the list stopped looking.
  const double last =
      static_cast<double>(pass.set ? pass.set->time.seconds - 1 : pass.summit.time.seconds);
  const double step = std::max(kPlotStep, (last - first) / kMostPlotPoints);
  for (double t = first;; t = std::min(last, t + step)) {
    const Time at = Time::FromSeconds(t);
    const Look look = LookAt(body, seen, at);
    if (look.status == EvaluationStatus::ok) {
      const bool dark = LookAt(sun, seen, at).elevation <= -6.0 * kDegree;
      plotted.path.push_back({look.azimuth * kDegreesPerRadian, look.elevation * kDegreesPerRadian,
                              record.sat_id >= 0 && dark && Sunlit(body, at)});
    }
    if (t >= last) break;
  }
  // The set itself: its event is the first second below the horizon.
  if (pass.set) {
    plotted.path.push_back(
        {pass.set->azimuth * kDegreesPerRadian, pass.set->elevation * kDegreesPerRadian, false});
  }
  return plotted;
}

// The lines of one object: its passes, or one line saying why it has none;
// each goes to `emit` with the moment it sorts by, and with --plot to
// `plot` as the sky plot draws it.
template <typename Emit>
void ObjectLines(const RecordWriter& writer, const ZvSatelliteData& record,
                 const Observer& observer, const Options& options, std::int64_t start,
                 std::int64_t end, std::string* scratch, const Emit& emit,
                 std::vector<std::pair<std::int64_t, SkyPass>>* plot = nullptr,
                 const std::string* station = nullptr) {
  const bool local = options.local_time;
  const Orbit orbit = Orbit::OfRecord(record);
  const ZvSatelliteData first = orbit.RecordAt(start);
  const Cell id = Cell::Integer(record.sat_id);
  const std::string name_text = PrintableName(first.name);
  const Cell name = Cell::Text(name_text);
  const EvaluationStatus status = StatusOf(first);
  // With several stations, the station's name follows the object's.
  auto row = [&](std::vector<Cell> cells) {
    if (station) cells.insert(cells.begin() + 2, Cell::Text(*station));
    writer.FormatRow(scratch, cells);
  };
  if (status != EvaluationStatus::ok) {
    row({id, name, Cell::Empty(), Cell::Empty(), Cell::Empty(), Cell::Empty(), Cell::Empty(),
         Cell::Empty(), Cell::Empty(), AgeCell(record, static_cast<double>(start)),
         Cell::Text(StatusText(status))});
    emit(start);
    return;
  }
  std::string aos_text, max_text, los_text;  // local times only
  for (const Pass& pass :
       FindPasses(orbit, observer, Time{start, 0.0}, Time{end, 0.0}, options.min_el * kDegree)) {
    if (options.visible_only && !pass.visible) continue;
    // The Sun and the Moon are not looked at against the sky.
    const Cell visible =
        record.sat_id < 0 ? Cell::Empty() : Cell::Text(pass.visible ? "yes" : "no");
    row({id, name, pass.rise ? TimeCell(pass.rise->time.seconds, local, &aos_text) : Cell::Empty(),
         AzimuthCell(pass.rise), TimeCell(pass.summit.time.seconds, local, &max_text),
         Cell::Fixed(pass.summit.elevation * kDegreesPerRadian, 2),
         pass.set ? TimeCell(pass.set->time.seconds, local, &los_text) : Cell::Empty(),
         AzimuthCell(pass.set), visible,
         AgeCell(record, static_cast<double>(pass.summit.time.seconds)),
         Cell::Text(StatusText(status))});
    const std::int64_t sort_time = pass.rise ? pass.rise->time.seconds : start;
    if (plot) plot->emplace_back(sort_time, PlotPass(record, name_text, pass, observer, start));
    emit(sort_time);
  }
}

// With --plot every line is made before any is written: more passes than a
// picture can hold is an error, and no list goes out then.
int WritePassesAndPlot(Format format, const std::vector<ZvSatelliteData>& records,
                       const Observer& observer, const Options& options, std::int64_t start,
                       std::int64_t end) {
  // The rows are formatted before the count is known; the header waits too.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> nowhere(std::fopen("/dev/null", "w"),
                                                                std::fclose);
  if (!nowhere) return Fail(1, "cannot open /dev/null");
  const RecordWriter formatter(nowhere.get(), format, kKeys);
  std::vector<std::vector<Line>> held(records.size());
  std::vector<std::vector<std::pair<std::int64_t, SkyPass>>> plotted(records.size());
  ProduceInOrder(
      records.size(), options.jobs.value_or(DefaultJobs()),
      [&](std::size_t unit, std::string*) {
        std::string text;
        ObjectLines(
            formatter, records[unit], observer, options, start, end, &text,
            [&](std::int64_t sort_time) {
              held[unit].push_back({sort_time, text});
              text.clear();
            },
            &plotted[unit]);
      },
      [](const std::string&) { return true; });
  std::vector<Line> lines;
  std::vector<std::pair<std::int64_t, SkyPass>> passes;
  for (std::size_t k = 0; k < records.size(); ++k) {
    for (Line& line : held[k]) lines.push_back(std::move(line));
    for (auto& pass : plotted[k]) passes.push_back(std::move(pass));
  }
  if (passes.size() > kMostPlottedPasses) {
    return Fail(2, "too many passes to plot: " + std::to_string(passes.size()) + " (at most " +
                       std::to_string(kMostPlottedPasses) +
                       " in one picture; use --select or fewer --days)");
  }
  if (options.sort_by_time) {
    auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.sort_time < b.sort_time; });
    std::stable_sort(passes.begin(), passes.end(), earlier);
  }
  SkyPlotFrame frame;
  frame.station = StationName(options.station_file);
  frame.from = start;
  frame.to = end;
  if (options.min_el_given) frame.min_el = options.min_el;
  frame.local_time = options.local_time;
  std::vector<SkyPass> drawn;
  for (auto& pass : passes) drawn.push_back(std::move(pass.second));
  std::string error;
  if (!WriteTextFile(options.plot_file, SkyPlotSvg(frame, drawn), &error)) return Fail(1, error);
  RecordWriter writer(stdout, format, kKeys);
  for (const Line& line : lines) {
    writer.Put(line.text);
    if (writer.failed()) break;
  }
  return FinishStandardOutput(writer.Finish());
}
}  // namespace

namespace {
// --mutual: each object's windows seen from every station at once.
int WriteMutual(Format format, const std::vector<ZvSatelliteData>& records,
                const std::vector<NamedObserver>& stations, const Options& options,
                std::int64_t start, std::int64_t end) {
  std::vector<Observer> observers;
  for (const NamedObserver& station : stations) observers.push_back(station.observer);
  RecordWriter writer(stdout, format, {"id", "name", "start", "end", "duration_s", "min_el"});
  ProduceInOrder(
      records.size(), options.jobs.value_or(DefaultJobs()),
      [&](std::size_t unit, std::string* chunk) {
        const ZvSatelliteData& record = records[unit];
        const Orbit orbit = Orbit::OfRecord(record);
        const std::string name = PrintableName(orbit.RecordAt(start).name);
        std::string start_text, end_text;  // local times only
        for (const MutualWindow& window : MutualWindows(orbit, observers, Time{start, 0.0},
                                                        Time{end, 0.0}, options.min_el * kDegree)) {
          // Whole seconds as the pass list has them: the first second of
          // the window, the first second after it.
          const auto ceil = [](Time t) { return t.seconds + (t.fraction > 0 ? 1 : 0); };
          const std::int64_t from = ceil(window.start), to = ceil(window.end);
          writer.FormatRow(chunk,
                           {Cell::Integer(record.sat_id), Cell::Text(name),
                            TimeCell(from, options.local_time, &start_text),
                            TimeCell(to, options.local_time, &end_text), Cell::Integer(to - from),
                            Cell::Fixed(window.min_elevation * kDegreesPerRadian, 2)});
        }
      },
      [&](const std::string& chunk) {
        writer.Put(chunk);
        return !writer.failed();
      });
  return FinishStandardOutput(writer.Finish());
}
}  // namespace

int RunPasses(const Options& options) {
  if (options.stations.empty()) {
    return Fail(2, "missing station file: --passes needs 'station FILE'");
  }
  std::string error;
  std::vector<NamedObserver> stations;
  if (!ReadStations(options, &stations, &error)) return Fail(2, error);
  if (options.mutual && stations.size() < 2) {
    return Fail(2, "--mutual needs two or more stations (station FILE, --station LAT,LON)");
  }
  // The windows are no passes: nothing of a pass's own applies to them.
  if (options.mutual &&
      (options.visible_only || options.sort_by_time || !options.plot_file.empty())) {
    return Fail(2, std::string("conflicting options: --mutual cannot go with ") +
                       (options.visible_only   ? "--visible"
                        : options.sort_by_time ? "--sort"
                                               : "--plot"));
  }
  const Observer& observer = stations.front().observer;
  std::vector<ZvSatelliteData> records;
  if (!LoadTrackedObjects(options, &records, &error)) return Fail(2, error);

  const std::int64_t start = options.from.value_or(Now());
  WarnOfStaleElements(records, static_cast<double>(start), options.max_element_age);
  const std::int64_t end =
      start + std::llround(options.days.value_or(1.0) * static_cast<double>(kSecondsPerDay));
  const Format format =
      options.format.value_or(Format::csv) == Format::json ? Format::json : Format::csv;

  if (options.mutual) return WriteMutual(format, records, stations, options, start, end);
  if (!options.plot_file.empty()) {
    // The sky plot is drawn for the first station.
    return WritePassesAndPlot(format, records, observer, options, start, end);
  }
  // Several stations: each station's lines in turn, a station column after
  // the name.
  const bool several = stations.size() > 1;
  std::vector<std::string> keys = kKeys;
  if (several) keys.insert(keys.begin() + 2, "station");
  RecordWriter writer(stdout, format, keys);
  const int jobs = options.jobs.value_or(DefaultJobs());
  const std::size_t units = records.size() * stations.size();
  auto lines_of = [&](std::size_t unit, std::string* text, const auto& emit) {
    const NamedObserver& station = stations[unit / records.size()];
    ObjectLines(writer, records[unit % records.size()], station.observer, options, start, end, text,
                emit, nullptr, several ? &station.name : nullptr);
  };
  auto put = [&](const std::string& chunk) {
    writer.Put(chunk);
    return !writer.failed();
  };
  if (!options.sort_by_time) {
    // Each object's lines go out as one chunk, in the element file's order.
    ProduceInOrder(
        units, jobs,
        [&](std::size_t unit, std::string* chunk) { lines_of(unit, chunk, [](std::int64_t) {}); },
        put);
    return FinishStandardOutput(writer.Finish());
  }
  // Sorted: every line is held back with its moment, per object, then all
  // are sorted; ties keep the element file's order.
  std::vector<std::vector<Line>> held(units);
  ProduceInOrder(
      units, jobs,
      [&](std::size_t unit, std::string*) {
        std::string text;
        lines_of(unit, &text, [&](std::int64_t sort_time) {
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
