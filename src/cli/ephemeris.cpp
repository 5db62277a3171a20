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

// The element epoch as clock seconds (with fraction).
double EpochClock(const ZvSatelliteData& record) {
  double now = 0, epoch = 0, angle = 0;
  thetag(0, static_cast<int>(record.year), record.KepDay, &now, &epoch, &angle);
  return (epoch - 7306.0) * 86400.0;
}

void WriteRow(RecordWriter* writer, const ZvSatelliteData& record, double clock, bool has_tsince) {
  const EvaluationStatus status = StatusOf(record);
  const bool ok = status == EvaluationStatus::ok;
  const bool satellite = record.sat_id >= 0;
  auto number = [&](double value, int decimals) { return ok ? Cell::Fixed(value, decimals) : Cell::Empty(); };
  // The Sun and the Moon have a position only.
  auto velocity = [&](double value) { return satellite ? number(value, 9) : Cell::Empty(); };
  writer->Row({
      Cell::Integer(record.sat_id),
      Cell::Text(PrintableName(record.name)),
      Cell::Text(TrackerName(record)),
      Cell::Text(IsoTimeMillis(clock)),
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
    return Fail(2, by_tsince ? "conflicting options: --tsince cannot go with --at, --from, --to or --step"
                             : "missing option: --ephemeris needs --tsince, --at or --from/--to/--step");
  }
  std::vector<double> times;
  std::string error;
  if (by_clock && !ClockTimes(options, &times, &error)) return Fail(2, error);

  std::vector<ZvSatelliteData> objects;
  if (!LoadTrackedObjects(options, &objects, &error)) return Fail(2, error);

  RecordWriter writer(stdout, options.format.value_or(Format::csv),
                      {"id", "name", "tracker", "time", "tsince", "x", "y", "z", "xdot", "ydot", "zdot",
                       "status"});
  for (const ZvSatelliteData& stored : objects) {
    if (by_tsince) {
      // Minutes since an epoch mean nothing for the Sun and the Moon.
      if (stored.sat_id < 0) continue;
      const double epoch = EpochClock(stored);
      for (double tsince : options.tsince) {
        ZvSatelliteData record = stored;
        record.DeltaT = tsince;
        record.iflag = 1;
        const double clock = epoch + tsince * 60.0;
        record.TimeT = static_cast<std::int64_t>(std::floor(clock));
        RunTracker(&record);
        WriteRow(&writer, record, clock, true);
      }
    } else {
      for (double t : times) {
        ZvSatelliteData record = stored;
        const double whole = std::floor(t);
        record.TimeT = static_cast<std::int64_t>(whole);
        record.iflag = 1;
        Viewpoint(&record);
        // The fraction of a second moves a satellite on from the whole one;
        // the Sun and the Moon keep the clock's whole seconds.
        if (t != whole && stored.sat_id >= 0) {
          record.DeltaT += (t - whole) / 60.0;
          record.iflag = 1;
          RunTracker(&record);
        }
        WriteRow(&writer, record, stored.sat_id >= 0 ? t : whole, stored.sat_id >= 0);
      }
    }
  }
  writer.Finish();
  if (std::ferror(stdout)) return Fail(1, "cannot write the ephemeris to standard output");
  return 0;
}

}  // namespace tletrack::cli
