#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/tracked_objects.h"
#include "modes/modes.h"
#include "options/time_text.h"
#include "output/fail.h"
#include "output/ordered_work.h"
#include "output/record_writer.h"
#include "output/standard_output.h"
#include "tletrack.h"

namespace tletrack::cli {

namespace {

constexpr std::int64_t kMaxTimes = 1000000;
// Rows of one object that one thread formats at a time.
constexpr std::size_t kRowsPerUnit = 1024;

// One row's values: what the evaluation gives, beside the object's own.
struct RowValues {
  double tsince = 0;  // when has_tsince
  std::array<double, 3> position{}, velocity{};
  EvaluationStatus status = EvaluationStatus::invalid;
};

void AppendRow(const RecordWriter& writer, std::string* chunk, const RecordWriter::RowLead& object,
               bool satellite, const RowValues& row, const Cell& time, bool has_tsince) {
  const bool ok = row.status == EvaluationStatus::ok;
  auto number = [&](double value, int decimals) {
    return ok ? Cell::Fixed(value, decimals) : Cell::Empty();
  };
  // The Sun and the Moon have a position only.
  auto velocity = [&](double value) { return satellite ? number(value, 9) : Cell::Empty(); };
  writer.FormatRow(chunk, object,
                   {
                       time,
                       has_tsince ? Cell::FixedOrShortest(row.tsince, 6) : Cell::Empty(),
                       number(row.position[0], 6),
                       number(row.position[1], 6),
                       number(row.position[2], 6),
                       velocity(row.velocity[0]),
                       velocity(row.velocity[1]),
                       velocity(row.velocity[2]),
                       Cell::Text(StatusText(row.status)),
                   });
}

// The one evaluation per row: the set `tsince` minutes after its epoch.
RowValues AtTsince(const Orbit& orbit, double tsince) {
  const State state = orbit.At(tsince);
  return {tsince, state.position, state.velocity, state.status};
}

// A satellite at a clock time is its set at the minutes since the epoch of
// that time, fraction included; the Sun and the Moon keep the clock's whole
// seconds and need the whole record.
RowValues AtClock(const Orbit& orbit, const ZvSatelliteData& stored, double t) {
  const double whole = std::floor(t);
  const auto second = static_cast<std::int64_t>(whole);
  if (stored.sat_id >= 0)
    return AtTsince(orbit, orbit.MinutesSinceEpoch(second) + (t - whole) / 60.0);
  const ZvSatelliteData r = orbit.RecordAt(second);
  return {r.DeltaT, {r.x, r.y, r.z}, {r.xdot, r.ydot, r.zdot}, StatusOf(r)};
}

// Clock times with their fractions of a second: the ephemeris evaluates at
// minutes since the epoch and keeps them.
bool ClockTimes(const Options& options, std::vector<double>* times, std::string* error) {
  if (options.at) {
    if (options.from || options.to || options.step) {
      *error = "conflicting options: --at cannot go with --from, --to or --step";
      return false;
    }
    times->push_back(options.at_exact.value_or(static_cast<double>(*options.at)));
    return true;
  }
  if (!options.from || !options.to || !options.step) {
    *error = "missing option: --from, --to and --step go together";
    return false;
  }
  const double from = options.from_exact.value_or(static_cast<double>(*options.from));
  const double to = options.to_exact.value_or(static_cast<double>(*options.to));
  if (to < from) {
    *error = "invalid time range: --to is before --from";
    return false;
  }
  const double count = std::floor((to - from) / static_cast<double>(*options.step)) + 1;
  if (count > kMaxTimes) {
    *error = "too many times: " + std::to_string(static_cast<std::int64_t>(count)) + " (at most " +
             std::to_string(kMaxTimes) + "; use a larger --step)";
    return false;
  }
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(count); ++i) {
    times->push_back(from + static_cast<double>(i * *options.step));
  }
  return true;
}

}  // namespace

int RunEphemeris(const Options& options) {
  const bool by_tsince = !options.tsince.empty();
  const bool by_clock = options.at || options.from || options.to || options.step;
  if (by_tsince == by_clock) {
    return Fail(2, by_tsince
                       ? "conflicting options: --tsince cannot go with --at, --from, --to or --step"
                       : "missing option: --ephemeris needs --tsince, --at or --from/--to/--step");
  }
  std::vector<double> times;
  std::string error;
  if (by_clock && !ClockTimes(options, &times, &error)) return Fail(2, error);

  std::vector<ZvSatelliteData> objects;
  if (!LoadTrackedObjects(options, &objects, &error)) return Fail(2, error);

  RecordWriter writer(
      stdout, options.format.value_or(Format::csv),
      {"id", "name", "tracker", "time", "tsince", "x", "y", "z", "xdot", "ydot", "zdot", "status"});
  // A unit of work is about kRowsPerUnit rows: several objects at few
  // times, or a block of one object's many times.
  const std::size_t time_count = by_tsince ? options.tsince.size() : times.size();
  const std::size_t objects_per_unit = std::max<std::size_t>(1, kRowsPerUnit / time_count);
  const std::size_t blocks_per_object = (time_count + kRowsPerUnit - 1) / kRowsPerUnit;
  // Each object's model is prepared once and shared by the threads.
  std::vector<Orbit> orbits;
  orbits.reserve(objects.size());
  for (const ZvSatelliteData& stored : objects) orbits.push_back(Orbit::OfRecord(stored));
  // The clock times as rows write them, shared by every satellite; the Sun
  // and the Moon are written at whole seconds.
  std::vector<std::string> time_texts, second_texts;
  for (const double t : times) {
    char text[kIsoTimeSize];
    time_texts.emplace_back(text, WriteIsoTimeMillis(t, text));
    second_texts.emplace_back(text, WriteIsoTimeMillis(std::floor(t), text));
  }
  auto rows = [&](std::size_t object, std::size_t first, std::size_t last, std::string* chunk) {
    const ZvSatelliteData& stored = objects[object];
    const Orbit& orbit = orbits[object];
    // Minutes since an epoch mean nothing for the Sun and the Moon.
    if (by_tsince && stored.sat_id < 0) return;
    const bool satellite = stored.sat_id >= 0;
    // The name as evaluation leaves it: the Sun and the Moon get theirs there.
    const std::string name = PrintableName(satellite ? stored.name : orbit.RecordAt(0).name);
    // What every row of the object begins with, formatted once.
    const RecordWriter::RowLead lead = writer.FormatLead(
        {Cell::Integer(stored.sat_id), Cell::Text(name), Cell::Text(TrackerName(stored))});
    if (by_tsince) {
      // NaN for an epoch no calendar holds: the time is left empty.
      const double epoch = orbit.Epoch();
      for (std::size_t i = first; i < last; ++i) {
        const double tsince = options.tsince[i];
        AppendRow(writer, chunk, lead, satellite, AtTsince(orbit, tsince),
                  Cell::TimeMillis(epoch + tsince * 60.0), true);
      }
    } else {
      const std::vector<std::string>& texts = satellite ? time_texts : second_texts;
      for (std::size_t i = first; i < last; ++i) {
        AppendRow(writer, chunk, lead, satellite, AtClock(orbit, stored, times[i]),
                  Cell::TimeText(texts[i]), satellite);
      }
    }
  };
  auto produce = [&](std::size_t unit, std::string* chunk) {
    if (objects_per_unit > 1) {
      const std::size_t end = std::min(objects.size(), (unit + 1) * objects_per_unit);
      for (std::size_t k = unit * objects_per_unit; k < end; ++k) rows(k, 0, time_count, chunk);
      return;
    }
    const std::size_t first = unit % blocks_per_object * kRowsPerUnit;
    rows(unit / blocks_per_object, first, std::min(time_count, first + kRowsPerUnit), chunk);
  };
  const std::size_t units = objects_per_unit > 1
                                ? (objects.size() + objects_per_unit - 1) / objects_per_unit
                                : objects.size() * blocks_per_object;
  ProduceInOrder(units, options.jobs.value_or(DefaultJobs()), produce,
                 [&](const std::string& chunk) {
                   writer.Put(chunk);
                   return !writer.failed();
                 });
  return FinishStandardOutput(writer.Finish());
}

}  // namespace tletrack::cli
