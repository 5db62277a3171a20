#include "display/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include "display/ncurses_console.h"
#include "display/tracking_display.h"
#include "display/wide_display.h"
#include "input/element_age.h"
#include "input/tracked_objects.h"
#include "options/time_text.h"
#include "output/coastlines.h"
#include "output/fail.h"

namespace tletrack::display {

namespace {
// One line of `in` without its line end; false when `in` has ended.
bool ReadLine(std::FILE* in, std::string* line) {
  line->clear();
  // An int keeps EOF distinct from the byte 0xff; `any` makes a blank line, or a last line without
  // a newline, count as read.
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

// A run stopped by a signal ends with the shell's usual status for it.
int ExitStatus(LoopEnd end) { return end == 0 ? 0 : 128 + end; }

const char* FamilyName(int tracker_quality) {
  switch (tracker_quality) {
    case 1: return "SGP4/SDP4";
    case 2: return "SGP8/SDP8";
    default: return "SGP";
  }
}

// The full-window display, on the terminal.
int TrackWide(const cli::Options& options, std::vector<ZvSatelliteData> Keps,
              const std::string& StationName, const Station& station, const Clock& clock) {
  cli::ParseAll(&Keps, options.tracker_quality);
  cli::AddSunAndMoon(&Keps, options.sun, options.moon);
  WideRows rows(Keps, cli::ObserverOf(station, options.geodetic, options.refraction));
  WideSettings settings;
  settings.station = StationName;
  settings.coordinates = CoordinateText(rows.StationPoint());
  settings.family = FamilyName(options.tracker_quality);
  settings.local = options.local_time;
  settings.downlink = options.downlink;
  settings.min_elevation = options.min_el;
  // The same land as the picture map's, read before the screen is taken.
  std::shared_ptr<cli::Coastlines> coast;
  try {
    coast = std::make_shared<cli::Coastlines>(cli::Coastlines::Load(cli::FindCoastlineFile()));
  } catch (const std::exception& failure) {
    return cli::Fail(1, std::string("cannot draw the land: ") + failure.what());
  }
  for (const cli::LandRing& ring : coast->Rings()) {
    // Shores of the land and of the great lakes: a cell's dots cannot show
    // the smaller ones, which would only speckle the map.
    const double extent = std::max(ring.east - ring.west, ring.north - ring.south);
    if (ring.level > 2 || extent < (ring.level == 1 ? 1.0 : 3.0)) continue;
    std::vector<GroundPoint> points;
    points.reserve(ring.points.size());
    for (const cli::LonLat& p : ring.points) points.push_back({p.lat, p.lon});
    settings.coast.push_back(std::move(points));
  }
  settings.land_mask = [coast](int columns, int rows) { return coast->LandMask(columns, rows); };
  NcursesConsole terminal;
  const LoopEnd end = RunWideDisplay(terminal, rows, settings, clock);
  terminal.textbackground(kBlack);
  terminal.textcolor(kWhite);
  terminal._setcursortype(kNormalCursor);
  return ExitStatus(end);
}

// The second half of the start-up and the loop, on the terminal.
int Track(const cli::Options& options, std::vector<ZvSatelliteData> Keps,
          const std::string& StationName, const std::string& shown_name, const Station& station) {
  const std::int64_t clock_offset = options.clock ? *options.clock - cli::Now() : 0;
  const Clock clock = [clock_offset] { return cli::Now() + clock_offset; };
  {
    // Said before the screen is taken, so that it still stands when the
    // display ends.
    std::vector<ZvSatelliteData> parsed = Keps;
    cli::ParseAll(&parsed, options.tracker_quality);
    cli::WarnOfStaleElements(parsed, static_cast<double>(clock()), options.max_element_age);
  }
  if (options.wide) return TrackWide(options, std::move(Keps), shown_name, station, clock);

  NcursesConsole terminal;
  if (const LoopEnd end = WaitForRoom(terminal); end >= 0) return ExitStatus(end);

  TrackingState state;
  state.observer = cli::ObserverOf(station, options.geodetic, options.refraction);
  state.frame.station_file = StationName;
  state.frame.tracker_line = TrackerLine(options.tracker_quality);
  state.frame.mode = cli::ModeOf(options.aos_mode, options.subsat_mode);
  state.frame.local_clock = options.local_time;

  SetUpScreen(terminal, state.frame.station_file);
  cli::ParseAll(&Keps, options.tracker_quality);
  DrawTrackerLine(terminal, state.frame.tracker_line);
  cli::AddSunAndMoon(&Keps, options.sun, options.moon);
  state.Keps = std::move(Keps);
  state.AOS.assign(state.Keps.size(), 0);
  for (const ZvSatelliteData& record : state.Keps) {
    state.stale.push_back(cli::IsStale(cli::ElementAgeDays(record, static_cast<double>(clock())),
                                       options.max_element_age));
  }
  if (std::find(state.stale.begin(), state.stale.end(), true) != state.stale.end()) {
    state.frame.footer_note = cli::StaleFooter(options.max_element_age);
  }
  PrepareOrbits(state);
  DrawHeadings(terminal, state.frame.mode, state.frame.footer_note);

  const LoopEnd end = RunTrackingLoop(terminal, state, clock);
  terminal.textbackground(kBlack);
  terminal.textcolor(kWhite);
  terminal._setcursortype(kNormalCursor);
  return ExitStatus(end);
}
}  // namespace

bool ReadKeps(const std::string& KepFileName, std::FILE* out, std::vector<ZvSatelliteData>* Keps,
              std::string* error, const std::string& select, const std::string& name,
              bool whole_names) {
  if (!cli::ReadElementSets(KepFileName, select, out, Keps, error, name)) return false;
  for (ZvSatelliteData& record : *Keps) (whole_names ? cli::TrimName : cli::CleanName)(record.name);
  return true;
}

bool FindStation(std::string* StationName, std::FILE* in, std::FILE* out, Station* station,
                 std::string* error, bool geodetic) {
  for (;;) {
    if (!StationName->empty()) {
      std::string detail;
      const cli::StationError status =
          cli::ReadStationFile(*StationName, station, &detail, geodetic);
      if (status == cli::StationError::none) return true;
      if (status != cli::StationError::cannot_open) {
        *error = detail;
        return false;
      }
    }
    std::fputs(" Type name of station file: ", out);
    std::fflush(out);
    if (!ReadLine(in, StationName)) {
      std::fputc('\n', out);  // the error then starts on a line of its own
      *error = "no station file";
      return false;
    }
  }
}

int RunDisplay(const cli::Options& options) {
  if (options.keps_file == "-") {
    return cli::Fail(2,
                     "keps -: the live display cannot read elements from standard input "
                     "(its keys and station prompt need it); use --once, --ephemeris or --passes");
  }
  if (!isatty(STDOUT_FILENO)) {
    return cli::Fail(2,
                     "standard output is not a terminal: the live display needs one "
                     "(--once, --ephemeris and --passes write to files and pipes)");
  }
  if (std::string problem; !TerminalCanDraw(&problem)) return cli::Fail(2, problem);
  std::vector<ZvSatelliteData> Keps;
  std::string error;
  if (!ReadKeps(options.keps_file, stdout, &Keps, &error, options.select, options.keps_name,
                options.wide)) {
    return cli::Fail(2, error);
  }
  // As with every option word, a later station overrides an earlier one (a
  // file named but missing is asked for again). The classic screen's top
  // line shows the station file's name as given, or the coordinates or
  // locator of --station; the wide display the station's own name.
  std::string StationName, shown_name;
  Station station;
  if (!options.stations.empty() && !options.stations.back().file) {
    cli::NamedStation named;
    if (!cli::ParseStationText(options.stations.back().text, options.geodetic, &named, &error)) {
      return cli::Fail(2, error);
    }
    StationName = shown_name = named.name;
    station = named.station;
  } else {
    StationName = options.stations.empty() ? "" : options.stations.back().text;
    if (!FindStation(&StationName, stdin, stdout, &station, &error, options.geodetic)) {
      return cli::Fail(2, error);
    }
    std::vector<cli::NamedStation> named;
    if (!cli::ReadStationList(StationName, options.geodetic, &named, &error)) {
      return cli::Fail(2, error);
    }
    shown_name = named.front().name;
  }
  try {
    return Track(options, std::move(Keps), StationName, shown_name, station);
  } catch (const std::exception& failure) {
    // The terminal has been given back by now.
    return cli::Fail(1, failure.what());
  }
}

}  // namespace tletrack::display
