#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/record_writer.h"
#include "cli/time_text.h"
#include "cli/tracked_objects.h"
#include "tletrack.h"

namespace tletrack::cli {

namespace {

constexpr std::int64_t kMaxTimes = 1000000;

void WriteRow(RecordWriter* writer, const ZvSatelliteData& record, EvaluationStatus status,
              double clock, bool has_tsince) {
  const bool ok = status == EvaluationStatus::ok;
  const bool satellite = record.sat_id >= 0;
  auto number = [&](double value, int decimals) { return ok ? Cell::Fixed(value, decimals) : Cell::Empty(); };
  // The Sun and the Moon have a position only.
  auto velocity = [&](double value) { return satellite ? number(value, 9) : Cell::Empty(); };
  writer->Row({
      Cell::Integer(record.sat_id),
      Cell::Text(PrintableName(record.name)),
      Cell::Text(TrackerName(record)),
      // An epoch no calendar holds has no clock time.
      std::isfinite(clock) ? Cell::Text(IsoTimeMillis(clock)) : Cell::Empty(),
      has_tsince ? Cell::Fixed(record.DeltaT, 6) : Cell::Empty(),
      number(record.x, 6),
      number(record.y, 6),
      number(record.z, 6),
      velocity(record.xdot),
      velocity(record.ydot),
      velocity(record.zdot),
      Cell::Text(StatusText(status)),
  });
}

bool ClockTimes(const Options& options, std::vector<std::int64_t>* times, std::string* error) {
  if (options.at) {
    if (options.from || options.to || options.step) {
      *error = "conflicting options: --at cannot go with --from, --to or --step";
      return false;
    }
    times->push_back(*options.at);
    return true;
  }
  if (!options.from || !options.to || !options.step) {
    *error = "missing option: --from, --to and --step go together";
    return false;
  }
  if (*options.to < *options.from) {
    *error = "invalid time range: --to is before --from";
    return false;
  }
  const std::int64_t count = (*options.to - *options.from) / *options.step + 1;
  if (count > kMaxTimes) {
    *error = "too many times: " + std::to_string(count) + " (at most " + std::to_string(kMaxTimes) +
             "; use a larger --step)";
    return false;
  }
  for (std::int64_t t = *options.from; t <= *options.to; t += *options.step) times->push_back(t);
  return true;
}

}  // namespace

int RunEphemeris(const Options& options) {
  const bool by_tsince = !options.tsince.empty();
  const bool by_clock = options.at || options.from || options.to || options.step;
  if (by_tsince == by_clock) {
    return Fail(2, by_tsince ? "conflicting options: --tsince cannot go with --at, --from, --to or --step"
                             : "missing option: --ephemeris needs --tsince, --at or --from/--to/--step");
  }
  std::vector<std::int64_t> times;
  std::string error;
  if (by_clock && !ClockTimes(options, &times, &error)) return Fail(2, error);

  std::vector<ZvSatelliteData> objects;
  if (!LoadTrackedObjects(options, &objects, &error)) return Fail(2, error);

  RecordWriter writer(stdout, options.format.value_or(Format::csv),
                      {"id", "name", "tracker", "time", "tsince", "x", "y", "z", "xdot", "ydot", "zdot",
                       "status"});
  for (const ZvSatelliteData& stored : objects) {
    // Minutes since an epoch mean nothing for the Sun and the Moon.
    if (by_tsince && stored.sat_id < 0) continue;
    const Orbit orbit = Orbit::OfRecord(stored);
    if (by_tsince) {
      const double epoch = orbit.Epoch();
      ZvSatelliteData record = stored;
      for (double tsince : options.tsince) {
        const State s = orbit.At(tsince);
        record.DeltaT = tsince;
        record.x = s.position[0];
        record.y = s.position[1];
        record.z = s.position[2];
        record.xdot = s.velocity[0];
        record.ydot = s.velocity[1];
        record.zdot = s.velocity[2];
        WriteRow(&writer, record, s.status, epoch + tsince * 60.0, true);
      }
    } else {
      for (std::int64_t t : times) {
        const ZvSatelliteData record = orbit.RecordAt(t);
        WriteRow(&writer, record, StatusOf(record), static_cast<double>(t), stored.sat_id >= 0);
      }
    }
  }
  writer.Finish();
  if (std::ferror(stdout)) return Fail(1, "cannot write the ephemeris to standard output");
  return 0;
}

}  // namespace tletrack::cli
