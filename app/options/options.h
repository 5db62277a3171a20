// The command line and the config file: the tracker's option words and the
// long options of each mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tletrack::cli {

enum class Mode { display, once, ephemeris, passes, follow, map, help, version };
enum class Format { text, csv, json };
// --frame of the ephemeris: inertial, Earth-fixed, the sub-satellite point,
// or the look from the stations.
enum class PositionFrame { teme, ecef, geodetic, look };

// A word or long option as read, for --show-config.
struct Setting {
  std::string key;     // what it sets: a later setting of a key overrides an earlier one
  std::string text;    // as a config line would hold it: "--min-el 10"
  std::string origin;  // "command line" or "FILE:LINE"
  bool used = true;    // false: a config file's option that the mode does not use
};

struct StationArgument {
  std::string text;
  bool file = true;  // a station file's path, else --station's value
};

struct Options {
  Mode mode = Mode::display;
  // Option words.
  int tracker_quality = 0;  // 0 SGP, 1 "better", 2 "best"
  bool sun = false;
  bool moon = false;
  bool aos_mode = false;
  bool subsat_mode = false;
  bool wide = false;                   // the full-window display
  std::string keps_file = "keps.dat";  // "-": standard input (batch modes)
  std::string station_file;            // empty: none named
  // Every `station FILE` in order (the last one is station_file): the modes
  // that can show several stations take them all.
  std::vector<std::string> station_files;
  // Every station named, `station FILE` and --station VALUE (LAT,LON[,HEIGHT_M]
  // or a Maidenhead locator), in order: the modes read them all through
  // ReadStations, and those that show one take the first.
  std::vector<StationArgument> stations;
  bool mutual = false;  // --passes --mutual: windows seen from every station at once
  // Long options (TIME values already resolved to clock seconds).
  std::vector<double> tsince;  // --tsince, minutes
  std::optional<std::int64_t> at;
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  std::optional<std::int64_t> step;  // seconds
  std::optional<double> days;
  std::optional<std::int64_t> clock;
  std::optional<double> clock_exact;  // --clock with its fraction, for --follow
  // --clock and --from as given, for messages about them.
  std::string clock_text, from_text;
  std::optional<Format> format;
  PositionFrame frame = PositionFrame::teme;  // --frame
  std::optional<int> jobs;  // --jobs: threads of the batch modes (default: one per core)
  // --at, --from, --to with their fractions of a second, which the
  // ephemeris keeps (the fields above hold them rounded to the second).
  std::optional<double> at_exact;
  std::optional<double> from_exact;
  std::optional<double> to_exact;
  // --select LIST: the sets to keep (empty: all).
  std::string select;
  // Words that match no option word: ignored, with a warning.
  std::vector<std::string> ignored_words;
  // The observer's view: option word "geodetic" and its long options.
  bool geodetic = false;
  bool refraction = false;    // --refraction: apparent elevations
  double min_el = 0;          // --min-el, degrees
  bool visible_only = false;  // --visible
  bool sort_by_time = false;  // --sort time
  bool local_time = false;    // --local
  // --follow ID and what it drives.
  std::string follow_id;
  std::optional<double> follow_for;  // --for, seconds; none: until stopped
  std::optional<double> interval;    // --interval, seconds; none: 1
  std::optional<double> downlink;    // --downlink, Hz (also in --once)
  std::optional<double> uplink;      // --uplink, Hz (also in --once)
  std::string rotctld;               // --rotctld HOST[:PORT]; empty: none
  std::string rigctld;               // --rigctld HOST[:PORT]; empty: none
  // What the radio is tuned to: the antenna's frequency less these (the
  // oscillators of converters), Hz.
  double downlink_offset = 0;          // --downlink-offset
  double uplink_offset = 0;            // --uplink-offset
  std::string radio_mode;              // --mode, as hamlib names it (FM, USB...); empty: untouched
  std::optional<double> rotator_step;  // --rotator-step, degrees; none: 1
  // --park: where the rotator waits between passes.
  enum class Park { next_rise, none, fixed };
  Park park = Park::next_rise;
  double park_azimuth = 0, park_elevation = 0;  // degrees, with Park::fixed
  // Pictures: --map FILE (the world map), --plot FILE (the passes' sky plot).
  std::string map_file;
  std::string plot_file;
  int picture_width = 1440, picture_height = 720;  // --size WxH of the map
  std::optional<double> track_minutes;             // --track: ground track either side
  bool min_el_given = false;                       // --min-el named
  // Element files from the network.
  std::int64_t max_age = 7200;  // seconds a cached copy is used without asking
  bool insecure = false;        // certificates not verified
  std::string keps_name;        // the URL, once keps_file names its cached copy
  // Element sets whose epoch is more than this many days from the time asked
  // are stale (0: never).
  double max_element_age = 14;
  // --show-config: print the settings and where each came from, run nothing.
  bool show_config = false;
  std::vector<Setting> settings;  // every word and option read, in order
  std::string config_file;        // the config file read; empty: none
};

// Matches one word against the option words; returns the word it stands for
// ("better", "best", "sun", "keps", "station", "moon", "aos", "subsat",
// "geodetic", "wide") or an empty string.
std::string MatchOptionWord(const std::string& word);

// Fills options from argv. `now` resolves the TIME value "now". On a usage
// error returns false with a message for "tletrack: MESSAGE".
bool ParseCommandLine(int argc, const char* const* argv, std::int64_t now, Options* options,
                      std::string* error);

// Where the config file is: TLETRACK_CONFIG when set and not empty (then it
// must exist), else $XDG_CONFIG_HOME/tletrack/config or
// ~/.config/tletrack/config (read when it exists).
struct ConfigPlace {
  std::string path;    // empty: none
  bool named = false;  // named by TLETRACK_CONFIG: missing is an error
  std::string home;    // what "~" stands for in the file
};
ConfigPlace FindConfigFile(const char* tletrack_config, const char* xdg_config_home,
                           const char* home);

// As ParseCommandLine, with the lines of the config file at `place` read
// first (unless the command line says --no-config, --help or --version), so
// that the command line overrides them. A config file's option that the mode
// does not use is skipped; a fault in the file names it and the line.
bool ParseArguments(int argc, const char* const* argv, std::int64_t now, const ConfigPlace& place,
                    Options* options, std::string* error);

// The effective settings and where each came from, for --show-config.
std::string ShowConfig(const Options& options);

const char* UsageText();

}  // namespace tletrack::cli
