#include "options/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include "options/decimal_number.h"
#include "options/frequency.h"
#include "options/selection.h"
#include "options/time_text.h"

namespace tletrack::cli {

namespace {
struct OptionWord {
  const char* word;
  std::size_t n;  // leading characters that must match
};

// Order matters: the first match applies.
constexpr OptionWord kOptionWords[] = {
    {"better", 6}, {"best", 4}, {"sun", 3},    {"keps", 4},     {"station", 7},
    {"moon", 4},   {"aos", 4},  {"subsat", 4}, {"geodetic", 3}, {"wide", 3},
};

bool Matches(const std::string& word, const OptionWord& option) {
  const std::string name = option.word;
  if (option.n > name.size()) {
    // Longer than the word itself: only the word alone matches.
    if (word.size() != name.size()) return false;
  } else if (word.size() < option.n) {
    return false;
  }
  const std::size_t count = std::min(option.n, name.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (std::tolower(static_cast<unsigned char>(word[i])) != name[i]) return false;
  }
  return true;
}

// Plain decimal only: "0x10" or "inf" is a typo, not a number.
bool ParseNumber(const std::string& text, double* value) { return ParseDecimal(text, value); }

bool ParseList(const std::string& text, std::vector<double>* values) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    double value = 0;
    if (!ParseNumber(text.substr(start, comma - start), &value)) return false;
    values->push_back(value);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

constexpr int kMaxJobs = 1024;

// "90", "90s", "30m", "2h", "1d": a cache age in seconds, 0 allowed.
bool ParseAge(std::string text, std::int64_t* seconds) {
  double unit = 1;
  if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
    const char suffix = text.back();
    unit = suffix == 's'   ? 1
           : suffix == 'm' ? 60
           : suffix == 'h' ? 3600
           : suffix == 'd' ? 86400
                           : 0;
    if (unit == 0) return false;
    text.pop_back();
  }
  double value = 0;
  if (!ParseNumber(text, &value) || value < 0 || value * unit > 1e9) return false;
  *seconds = static_cast<std::int64_t>(std::llround(value * unit));
  return true;
}

bool SetMode(Options* options, Mode mode, std::string* error) {
  if (options->mode != Mode::display && options->mode != mode) {
    *error = "conflicting options: choose one of --ephemeris, --passes, --once, --follow, --map";
    return false;
  }
  options->mode = mode;
  return true;
}
}  // namespace

std::string MatchOptionWord(const std::string& word) {
  for (const OptionWord& option : kOptionWords) {
    if (Matches(word, option)) return option.word;
  }
  return {};
}

namespace {
// The modes an option serves, as bits of Mode.
using ModeSet = unsigned;
constexpr ModeSet Bit(Mode mode) { return 1u << static_cast<unsigned>(mode); }
constexpr ModeSet kDisplay = Bit(Mode::display);
constexpr ModeSet kOnce = Bit(Mode::once);
constexpr ModeSet kEphemeris = Bit(Mode::ephemeris);
constexpr ModeSet kPasses = Bit(Mode::passes);
constexpr ModeSet kFollow = Bit(Mode::follow);
constexpr ModeSet kMap = Bit(Mode::map);
constexpr ModeSet kBatch = kOnce | kEphemeris | kPasses;
// Every mode that reads element sets.
constexpr ModeSet kTracking = kDisplay | kBatch | kFollow | kMap;
// Options that choose what runs: every mode takes them, and (with this bit)
// only from the command line.
constexpr ModeSet kCommandLineOnly = 1u << 31;
// The display with the option word wide, which takes some options of the
// batch modes as well.
constexpr ModeSet kWide = 1u << 30;
constexpr ModeSet kEveryMode = ~kCommandLineOnly;

// The modes in the order --help lists them, with the names messages use.
struct ModeName {
  Mode mode;
  const char* name;
};
constexpr ModeName kModeNames[] = {
    {Mode::display, "the display"}, {Mode::once, "--once"},     {Mode::ephemeris, "--ephemeris"},
    {Mode::passes, "--passes"},     {Mode::follow, "--follow"}, {Mode::map, "--map"},
};

std::string NameOf(Mode mode) {
  for (const ModeName& m : kModeNames) {
    if (m.mode == mode) return m.name;
  }
  return "this mode";
}

// "--passes and --follow", "the display, --once and --passes".
std::string NamesOf(ModeSet modes) {
  std::vector<std::string> names;
  for (const ModeName& m : kModeNames) {
    if (modes & Bit(m.mode)) names.push_back(m.name);
  }
  if ((modes & kWide) && !(modes & kDisplay)) names.push_back("the wide display");
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// What the long options fill in besides the options: --help and --version
// win over any mode, but only once every other word has been checked.
struct Parsing {
  Options* options = nullptr;
  std::int64_t now = 0;  // the clock seconds "now" stands for
  bool help = false;
  bool version = false;
  // The mode the words serve, once known: an option of other modes is then
  // refused. None while the words are first read to find the mode, and for
  // --help and --version, which run no mode.
  std::optional<Mode> mode;
  bool no_config = false;
  // Where the words come from: empty for the command line, else "FILE:LINE";
  // a config file's relative file names are taken from its `folder`.
  std::string origin;
  std::string folder;
  std::string home;   // "~" in a config file
  bool wide = false;  // the display is the wide one
};

bool FromFile(const Parsing& parsing) { return !parsing.origin.empty(); }

// A file name as a config file means it: "~" is the home folder, a relative
// name is taken from the file's folder; "-" and URLs stay as they are.
std::string FileName(const Parsing& parsing, const std::string& name) {
  if (!FromFile(parsing) || name.empty() || name == "-" || name.find("://") != std::string::npos) {
    return name;
  }
  if (name == "~" || name.rfind("~/", 0) == 0) return parsing.home + name.substr(1);
  if (name[0] == '/') return name;
  return parsing.folder + "/" + name;
}

void Record(Parsing& parsing, const std::string& key, const std::string& text, bool used = true) {
  parsing.options->settings.push_back(
      {key, text, FromFile(parsing) ? parsing.origin : "command line", used});
}

// A value as --show-config writes it: quoted where a config line would
// split it or read it otherwise.
std::string Quoted(const std::string& text) {
  if (!text.empty() && text.find_first_of(" \t'\"\\#") == std::string::npos) return text;
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// How a long option takes its value: none, any text, or a file name (which
// a config file may give relative to its own folder).
enum class Value { none, text, file };

// A long option's parser gets its value (empty for an option without one)
// and on a bad value returns false with the message.
struct LongOption {
  const char* name;
  Value value;
  ModeSet modes;  // the modes that use it
  bool (*parse)(Parsing& parsing, const std::string& value, std::string* error);
};

bool ParseTimeValue(const Parsing& parsing, const std::string& text,
                    std::optional<std::int64_t>* seconds, std::optional<double>* exact,
                    std::string* error) {
  std::int64_t whole = 0;
  double exact_seconds = 0;
  if (!ParseTime(text, parsing.now, &whole) ||
      !ParseTimeExact(text, static_cast<double>(parsing.now), &exact_seconds)) {
    *error = "invalid time '" + text + "' (expected YYYY-MM-DDTHH:MM:SSZ)";
    return false;
  }
  *seconds = whole;
  if (exact) *exact = exact_seconds;
  return true;
}

// A whole number from 1 to `most`, or false.
bool ParseCount(const std::string& text, double most, double* count) {
  return ParseNumber(text, count) && *count == std::floor(*count) && *count >= 1 && *count <= most;
}

bool ParseFormat(Parsing& parsing, const std::string& text, std::string* error) {
  if (text == "csv") {
    parsing.options->format = Format::csv;
  } else if (text == "json") {
    parsing.options->format = Format::json;
  } else {
    *error = "invalid --format '" + text + "' (expected csv or json)";
    return false;
  }
  return true;
}

bool ParseFrequencyValue(const char* name, const std::string& text, FrequencyKind kind, double* hz,
                         std::string* error) {
  return ParseFrequency(name, text, kind, hz, error);
}

bool ParseFrequencyValue(const char* name, const std::string& text, std::optional<double>* hz,
                         std::string* error) {
  double value = 0;
  if (!ParseFrequency(name, text, FrequencyKind::frequency, &value, error)) return false;
  *hz = value;
  return true;
}

// hamlib's mode tokens, as its daemons take them after M and X.
constexpr const char* kRadioModes[] = {
    "USB", "LSB",    "CW",     "CWR",    "RTTY",    "RTTYR",   "AM",   "FM",  "WFM",
    "AMS", "PKTLSB", "PKTUSB", "PKTFM",  "ECSSUSB", "ECSSLSB", "FAX",  "SAM", "SAL",
    "SAH", "DSB",    "FMN",    "PKTFMN", "AMN",     "CWN",     "PKTAM"};

bool ParseRadioMode(Parsing& p, const std::string& text, std::string* error) {
  std::string mode;
  for (char c : text) mode += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* known : kRadioModes) {
    if (mode == known) {
      p.options->radio_mode = mode;
      return true;
    }
  }
  std::string list;
  for (const char* known : kRadioModes) list += (list.empty() ? "" : ", ") + std::string(known);
  *error = "invalid --mode '" + text + "' (expected one of hamlib's modes: " + list + ")";
  return false;
}

// "no", or "AZ,EL" in degrees.
bool ParsePark(Parsing& p, const std::string& text, std::string* error) {
  Options& options = *p.options;
  if (text == "no") {
    options.park = Options::Park::none;
    return true;
  }
  const std::size_t comma = text.find(',');
  double azimuth = 0, elevation = 0;
  if (comma != std::string::npos && ParseNumber(text.substr(0, comma), &azimuth) &&
      ParseNumber(text.substr(comma + 1), &elevation) && azimuth >= 0 && azimuth <= 360 &&
      elevation >= 0 && elevation <= 90) {
    options.park = Options::Park::fixed;
    options.park_azimuth = azimuth;
    options.park_elevation = elevation;
    return true;
  }
  *error = "invalid --park '" + text +
           "' (expected no, or AZ,EL in degrees: azimuth 0 to 360, elevation 0 to 90)";
  return false;
}

bool ParseDaemonAddress(const char* name, const std::string& text, std::string* address,
                        std::string* error) {
  *address = text;
  if (!text.empty()) return true;
  *error = std::string("invalid ") + name + " '' (expected HOST[:PORT])";
  return false;
}

template <bool Parsing::*flag>
bool SetParsingFlag(Parsing& parsing, const std::string&, std::string*) {
  parsing.*flag = true;
  return true;
}

template <bool Options::*flag>
bool SetFlag(Parsing& parsing, const std::string&, std::string*) {
  parsing.options->*flag = true;
  return true;
}

template <Mode mode>
bool SelectMode(Parsing& parsing, const std::string&, std::string* error) {
  return SetMode(parsing.options, mode, error);
}

// Every long option, with the modes that use it. To add one: give its name,
// how it takes a value, the modes whose run reads what it sets (an option is
// refused in any other mode, and skipped there when a config file holds it),
// and a parser that fills Options and names the option in its errors; then
// list it in UsageText and in the table of the per-mode test.
const LongOption kLongOptions[] = {
    {"--help", Value::none, kEveryMode | kCommandLineOnly, SetParsingFlag<&Parsing::help>},
    {"--version", Value::none, kEveryMode | kCommandLineOnly, SetParsingFlag<&Parsing::version>},
    {"--ephemeris", Value::none, kEveryMode | kCommandLineOnly, SelectMode<Mode::ephemeris>},
    {"--passes", Value::none, kEveryMode | kCommandLineOnly, SelectMode<Mode::passes>},
    {"--once", Value::none, kEveryMode | kCommandLineOnly, SelectMode<Mode::once>},
    {"--no-config", Value::none, kEveryMode | kCommandLineOnly,
     SetParsingFlag<&Parsing::no_config>},
    {"--show-config", Value::none, kEveryMode | kCommandLineOnly, SetFlag<&Options::show_config>},
    {"--tsince", Value::text, kEphemeris,
     [](Parsing& p, const std::string& text, std::string* error) {
       if (ParseList(text, &p.options->tsince)) return true;
       *error = "invalid --tsince '" + text + "' (expected minutes, such as 0,360,1440)";
       return false;
     }},
    {"--at", Value::text, kEphemeris,
     [](Parsing& p, const std::string& text, std::string* error) {
       return ParseTimeValue(p, text, &p.options->at, &p.options->at_exact, error);
     }},
    {"--from", Value::text, kEphemeris | kPasses,
     [](Parsing& p, const std::string& text, std::string* error) {
       p.options->from_text = text;
       return ParseTimeValue(p, text, &p.options->from, &p.options->from_exact, error);
     }},
    {"--to", Value::text, kEphemeris,
     [](Parsing& p, const std::string& text, std::string* error) {
       return ParseTimeValue(p, text, &p.options->to, &p.options->to_exact, error);
     }},
    {"--clock", Value::text, kDisplay | kOnce | kFollow | kMap,
     [](Parsing& p, const std::string& text, std::string* error) {
       p.options->clock_text = text;
       return ParseTimeValue(p, text, &p.options->clock, &p.options->clock_exact, error);
     }},
    {"--step", Value::text, kEphemeris,
     [](Parsing& p, const std::string& text, std::string* error) {
       double step = 0;
       if (!ParseCount(text, 1e9, &step)) {
         *error = "invalid --step '" + text + "' (expected a whole number of seconds above 0)";
         return false;
       }
       p.options->step = static_cast<std::int64_t>(step);
       return true;
     }},
    {"--days", Value::text, kPasses,
     [](Parsing& p, const std::string& text, std::string* error) {
       double days = 0;
       if (!ParseNumber(text, &days) || days <= 0 || days > 366) {
         *error = "invalid --days '" + text + "' (expected a number of days above 0, at most 366)";
         return false;
       }
       p.options->days = days;
       return true;
     }},
    {"--jobs", Value::text, kBatch,
     [](Parsing& p, const std::string& text, std::string* error) {
       double jobs = 0;
       if (!ParseCount(text, kMaxJobs, &jobs)) {
         *error = "invalid --jobs '" + text + "' (expected a whole number of threads, 1 to " +
                  std::to_string(kMaxJobs) + ")";
         return false;
       }
       p.options->jobs = static_cast<int>(jobs);
       return true;
     }},
    {"--select", Value::text, kTracking,
     [](Parsing& p, const std::string& text, std::string* error) {
       p.options->select = text;
       std::string problem;
       if (CheckSelection(text, &problem)) return true;
       *error = "invalid --select '" + text + "': " + problem;
       return false;
     }},
    {"--format", Value::text, kBatch | kFollow, ParseFormat},
    {"--frame", Value::text, kEphemeris,
     [](Parsing& p, const std::string& text, std::string* error) {
       constexpr std::pair<const char*, PositionFrame> kFrames[] = {
           {"teme", PositionFrame::teme},
           {"ecef", PositionFrame::ecef},
           {"geodetic", PositionFrame::geodetic},
           {"look", PositionFrame::look}};
       for (const auto& [name, frame] : kFrames) {
         if (text == name) {
           p.options->frame = frame;
           return true;
         }
       }
       *error = "invalid --frame '" + text + "' (expected teme, ecef, geodetic or look)";
       return false;
     }},
    {"--refraction", Value::none, kDisplay | kOnce | kEphemeris | kPasses | kFollow,
     SetFlag<&Options::refraction>},
    {"--visible", Value::none, kPasses, SetFlag<&Options::visible_only>},
    {"--mutual", Value::none, kPasses, SetFlag<&Options::mutual>},
    {"--station", Value::text, kTracking | kWide,
     [](Parsing& p, const std::string& text, std::string*) {
       // Checked where the stations are read, as station files are.
       p.options->stations.push_back({text, false});
       return true;
     }},
    {"--local", Value::none, kDisplay | kBatch | kFollow | kMap, SetFlag<&Options::local_time>},
    {"--min-el", Value::text, kPasses | kFollow | kWide | kMap,
     [](Parsing& p, const std::string& text, std::string* error) {
       double degrees = 0;
       if (!ParseNumber(text, &degrees) || degrees < 0 || degrees > 90) {
         *error = "invalid --min-el '" + text + "' (expected degrees from 0 to 90)";
         return false;
       }
       p.options->min_el = degrees;
       p.options->min_el_given = true;
       return true;
     }},
    {"--sort", Value::text, kPasses,
     [](Parsing& p, const std::string& text, std::string* error) {
       if (text != "time") {
         *error = "invalid --sort '" + text + "' (expected time)";
         return false;
       }
       p.options->sort_by_time = true;
       return true;
     }},
    {"--max-age", Value::text, kTracking,
     [](Parsing& p, const std::string& text, std::string* error) {
       if (ParseAge(text, &p.options->max_age)) return true;
       *error = "invalid --max-age '" + text +
                "' (expected seconds, or a number with s, m, h or d, such as 2h)";
       return false;
     }},
    {"--insecure", Value::none, kTracking, SetFlag<&Options::insecure>},
    {"--max-element-age", Value::text, kTracking,
     [](Parsing& p, const std::string& text, std::string* error) {
       double days = 0;
       if (!ParseNumber(text, &days) || days < 0 || days > 1e6) {
         *error =
             "invalid --max-element-age '" + text + "' (expected days, 0 or more; 0 never warns)";
         return false;
       }
       p.options->max_element_age = days;
       return true;
     }},
    {"--map", Value::file, kEveryMode | kCommandLineOnly,
     [](Parsing& p, const std::string& text, std::string* error) {
       p.options->map_file = text;
       if (text.empty()) {
         *error = "invalid --map '' (expected the name of the SVG file to write)";
         return false;
       }
       return SetMode(p.options, Mode::map, error);
     }},
    {"--plot", Value::file, kPasses,
     [](Parsing& p, const std::string& text, std::string* error) {
       p.options->plot_file = text;
       if (!text.empty()) return true;
       *error = "invalid --plot '' (expected the name of the SVG file to write)";
       return false;
     }},
    {"--size", Value::text, kMap,
     [](Parsing& p, const std::string& text, std::string* error) {
       int width = 0, height = 0;
       char rest = 0;
       // The map is equirectangular: 360 degrees across, 180 down.
       if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &rest) != 2 || height < 90 ||
           height > 4000 || width != 2 * height) {
         *error = "invalid --size '" + text +
                  "' (expected WxH with the width twice the height, 180x90 to 8000x4000)";
         return false;
       }
       p.options->picture_width = width;
       p.options->picture_height = height;
       return true;
     }},
    {"--track", Value::text, kMap,
     [](Parsing& p, const std::string& text, std::string* error) {
       double minutes = 0;
       if (!ParseNumber(text, &minutes) || minutes <= 0 || minutes > 10080) {
         *error = "invalid --track '" + text + "' (expected minutes above 0, at most 10080)";
         return false;
       }
       p.options->track_minutes = minutes;
       return true;
     }},
    {"--follow", Value::text, kEveryMode | kCommandLineOnly,
     [](Parsing& p, const std::string& text, std::string* error) {
       p.options->follow_id = text;
       if (text.empty()) {
         *error = "invalid --follow '' (expected a catalogue number, name pattern, sun or moon)";
         return false;
       }
       return SetMode(p.options, Mode::follow, error);
     }},
    {"--for", Value::text, kFollow,
     [](Parsing& p, const std::string& text, std::string* error) {
       double seconds = 0;
       if (!ParseNumber(text, &seconds) || seconds <= 0 || seconds > 1e9) {
         *error = "invalid --for '" + text + "' (expected seconds above 0)";
         return false;
       }
       p.options->follow_for = seconds;
       return true;
     }},
    {"--interval", Value::text, kFollow,
     [](Parsing& p, const std::string& text, std::string* error) {
       double seconds = 0;
       if (!ParseNumber(text, &seconds) || seconds < 0.01 || seconds > 86400) {
         *error = "invalid --interval '" + text + "' (expected seconds from 0.01 to 86400)";
         return false;
       }
       p.options->interval = seconds;
       return true;
     }},
    {"--downlink", Value::text, kOnce | kEphemeris | kFollow | kWide,
     [](Parsing& p, const std::string& text, std::string* error) {
       return ParseFrequencyValue("--downlink", text, &p.options->downlink, error);
     }},
    {"--uplink", Value::text, kOnce | kEphemeris | kFollow,
     [](Parsing& p, const std::string& text, std::string* error) {
       return ParseFrequencyValue("--uplink", text, &p.options->uplink, error);
     }},
    {"--rotctld", Value::text, kFollow,
     [](Parsing& p, const std::string& text, std::string* error) {
       return ParseDaemonAddress("--rotctld", text, &p.options->rotctld, error);
     }},
    {"--rigctld", Value::text, kFollow,
     [](Parsing& p, const std::string& text, std::string* error) {
       return ParseDaemonAddress("--rigctld", text, &p.options->rigctld, error);
     }},
    {"--downlink-offset", Value::text, kFollow,
     [](Parsing& p, const std::string& text, std::string* error) {
       return ParseFrequencyValue("--downlink-offset", text, FrequencyKind::offset,
                                  &p.options->downlink_offset, error);
     }},
    {"--uplink-offset", Value::text, kFollow,
     [](Parsing& p, const std::string& text, std::string* error) {
       return ParseFrequencyValue("--uplink-offset", text, FrequencyKind::offset,
                                  &p.options->uplink_offset, error);
     }},
    {"--mode", Value::text, kFollow, ParseRadioMode},
    {"--rotator-step", Value::text, kFollow,
     [](Parsing& p, const std::string& text, std::string* error) {
       double degrees = 0;
       if (!ParseNumber(text, &degrees) || degrees < 0 || degrees > 90) {
         *error = "invalid --rotator-step '" + text + "' (expected degrees from 0 to 90)";
         return false;
       }
       p.options->rotator_step = degrees;
       return true;
     }},
    {"--park", Value::text, kFollow, ParsePark},
};

const LongOption* FindLongOption(const std::string& name) {
  for (const LongOption& option : kLongOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// words[*i] is a long option ("--name" or "--name=value"); its value, when
// not inline, is the next word, which *i then moves past.
bool ParseLongOption(const std::vector<std::string>& words, std::size_t* i, Parsing& parsing,
                     std::string* error) {
  std::string word = words[*i];
  const std::size_t equals = word.find('=');
  const bool has_inline_value = equals != std::string::npos;
  std::string value = has_inline_value ? word.substr(equals + 1) : std::string();
  if (has_inline_value) word.resize(equals);
  if (word == "-h") word = "--help";
  const LongOption* option = FindLongOption(word);
  if (option == nullptr) {
    *error = "unknown option '" + word + "' (see tletrack --help)";
    return false;
  }
  if ((option->modes & kCommandLineOnly) && FromFile(parsing)) {
    *error = word + " belongs on the command line, not in a config file";
    return false;
  }
  if (option->value == Value::none && has_inline_value) {
    *error = "unexpected value: " + word + " takes no value";
    return false;
  }
  if (option->value != Value::none && !has_inline_value) {
    if (*i + 1 >= words.size()) {
      *error = "missing value: " + word + " needs a value";
      return false;
    }
    value = words[++*i];
  }
  if (option->value == Value::file) value = FileName(parsing, value);
  const std::string text = option->value == Value::none ? word : word + " " + Quoted(value);
  // The wide display takes some options of the batch modes; its word may come
  // from the config file or anywhere on the command line.
  const bool wide = parsing.wide || parsing.options->wide;
  const bool served = !parsing.mode || (option->modes & Bit(*parsing.mode)) ||
                      (*parsing.mode == Mode::display && wide && (option->modes & kWide));
  if (!served) {
    if (!FromFile(parsing)) {
      // Said rather than ignored: the user meant it to change something.
      *error = word + " is not an option of " + NameOf(*parsing.mode) + " (it serves " +
               NamesOf(option->modes) + ")";
      return false;
    }
    // A config file serves every mode; its value is checked all the same,
    // so that a fault shows at once and not first in another mode.
    Options unused;
    Parsing check = parsing;
    check.options = &unused;
    if (!option->parse(check, value, error)) return false;
    Record(parsing, word, text, false);
    return true;
  }
  if (!option->parse(parsing, value, error)) return false;
  // What runs is shown once, as the mode, not as a setting.
  if (!(option->modes & kCommandLineOnly)) Record(parsing, word, text);
  return true;
}

// words[*i] is an option word or any other word; keps and station take the
// next word as their file name.
bool ParseOptionWord(const std::vector<std::string>& words, std::size_t* i, Parsing& parsing,
                     std::string* error) {
  Options* options = parsing.options;
  const std::string& word = words[*i];
  const std::string option = MatchOptionWord(word);
  if (option == "keps" || option == "station") {
    if (*i + 1 >= words.size()) {
      *error = "missing file name: '" + word + "' must be followed by a file name";
      return false;
    }
    const std::string name = FileName(parsing, words[++*i]);
    (option == "keps" ? options->keps_file : options->station_file) = name;
    if (option == "station") {
      options->station_files.push_back(name);
      options->stations.push_back({name, true});
    }
    Record(parsing, option, option + " " + Quoted(name));
    return true;
  }
  if (option == "better") {
    options->tracker_quality = 1;
  } else if (option == "best") {
    options->tracker_quality = 2;
  } else if (option == "sun") {
    options->sun = true;
  } else if (option == "moon") {
    options->moon = true;
  } else if (option == "aos") {
    options->aos_mode = true;
  } else if (option == "subsat") {
    options->subsat_mode = true;
  } else if (option == "geodetic") {
    options->geodetic = true;
  } else if (option == "wide") {
    options->wide = true;
  } else if (FromFile(parsing)) {
    // Written once to be read on every run: a typo there is refused.
    *error = "unknown word '" + word + "'";
    return false;
  } else {
    // Ignored, as the tracker always has, but said: a typo would silently
    // select the least accurate family.
    options->ignored_words.push_back(word);
    return true;
  }
  // better and best choose the same thing.
  Record(parsing, option == "best" ? "better" : option, option);
  return true;
}

bool ParseWords(const std::vector<std::string>& words, Parsing& parsing, std::string* error) {
  bool long_options_end = false;  // after "--" every word is an option word or a file name
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (long_options_end || (word.rfind("--", 0) != 0 && word != "-h")) {
      if (!ParseOptionWord(words, &i, parsing, error)) return false;
    } else if (word == "--") {
      long_options_end = true;
    } else if (!ParseLongOption(words, &i, parsing, error)) {
      return false;
    }
  }
  return true;
}

// Splits a config line into words as a shell would, without expanding
// anything: blanks separate words, '...' keeps its text as it is, "..." and
// a backslash escape the next character, and "#" at the start of a word
// begins a comment.
bool SplitConfigLine(const std::string& line, std::vector<std::string>* words, std::string* error) {
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      if (in_word) words->push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '#' && !in_word) {
      break;
    } else if (c == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      if (close == std::string::npos) {
        *error = "unterminated quote";
        return false;
      }
      word += line.substr(i + 1, close - i - 1);
      in_word = true;
      i = close;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (; j < line.size() && line[j] != '"'; ++j) {
        if (line[j] == '\\' && j + 1 < line.size() && (line[j + 1] == '"' || line[j + 1] == '\\')) {
          ++j;
        }
        word += line[j];
      }
      if (j >= line.size()) {
        *error = "unterminated quote";
        return false;
      }
      in_word = true;
      i = j;
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
      in_word = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words->push_back(word);
  return true;
}

bool ReadConfigFile(const ConfigPlace& place, Parsing& parsing, std::string* error) {
  // The usual place may hold none, or lie in a folder this user cannot
  // enter: a file not seen there is no config file. One that is seen but
  // cannot be read is a fault, as is any named by TLETRACK_CONFIG.
  struct stat seen {};
  if (!place.named && ::stat(place.path.c_str(), &seen) != 0) return true;
  std::ifstream file(place.path);
  if (!file) {
    const int reason = errno;
    *error = "cannot read config file '" + place.path + "': " + std::strerror(reason);
    return false;
  }
  parsing.options->config_file = place.path;
  const std::size_t slash = place.path.rfind('/');
  parsing.folder = slash == std::string::npos ? "." : place.path.substr(0, slash);
  parsing.home = place.home;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  const auto parse = [&](Parsing& into) {
    for (std::size_t number = 1; number <= lines.size(); ++number) {
      into.origin = place.path + ":" + std::to_string(number);
      std::vector<std::string> words;
      std::string problem;
      if (!SplitConfigLine(lines[number - 1], &words, &problem) ||
          !ParseWords(words, into, &problem)) {
        *error = into.origin + ": " + problem;
        return false;
      }
    }
    return true;
  };
  // The word wide may follow the options of the wide display it lets in: a
  // first reading finds it.
  Options first_options = *parsing.options;
  Parsing first = parsing;
  first.options = &first_options;
  if (!parse(first)) return false;
  parsing.wide = parsing.wide || first_options.wide;
  if (!parse(parsing)) return false;
  if (file.bad()) {
    // A folder opens, and fails at the first read.
    *error = "cannot read config file '" + place.path + "': " + std::strerror(errno);
    return false;
  }
  parsing.origin.clear();
  return true;
}
}  // namespace

ConfigPlace FindConfigFile(const char* tletrack_config, const char* xdg_config_home,
                           const char* home) {
  ConfigPlace place;
  place.home = home ? home : "";
  if (tletrack_config && *tletrack_config) {
    place.path = tletrack_config;
    place.named = true;
  } else if (xdg_config_home && xdg_config_home[0] == '/') {
    // A relative XDG folder is to be ignored, as the base directory rules say.
    place.path = std::string(xdg_config_home) + "/tletrack/config";
  } else if (!place.home.empty()) {
    place.path = place.home + "/.config/tletrack/config";
  }
  return place;
}

bool ParseCommandLine(int argc, const char* const* argv, std::int64_t now, Options* options,
                      std::string* error) {
  return ParseArguments(argc, argv, now, ConfigPlace{}, options, error);
}

bool ParseArguments(int argc, const char* const* argv, std::int64_t now, const ConfigPlace& place,
                    Options* options, std::string* error) {
  const std::vector<std::string> words(argv + std::min(argc, 1), argv + std::max(argc, 0));
  // The command line is read once for what it decides before any other
  // word: the mode (whose word may come after the options it takes),
  // --help, --version and --no-config; then, after the config file, again
  // to check each option against the mode.
  Options first_options;
  Parsing first;
  first.options = &first_options;
  first.now = now;
  if (!ParseWords(words, first, error)) return false;
  Parsing parsing;
  parsing.options = options;
  parsing.now = now;
  const bool runs_nothing = first.help || first.version;
  if (!runs_nothing) parsing.mode = first_options.mode;
  parsing.wide = first_options.wide;
  if (!runs_nothing && !first.no_config && !place.path.empty() &&
      !ReadConfigFile(place, parsing, error)) {
    return false;
  }
  // A list the command line gives replaces the file's instead of adding to it.
  const auto drop_file_settings = [options](const std::string& key) {
    std::erase_if(options->settings, [&](const Setting& s) { return s.key == key; });
  };
  if (!first_options.stations.empty()) {
    options->station_files.clear();
    options->stations.clear();
    drop_file_settings("station");
    drop_file_settings("--station");
  }
  if (!first_options.tsince.empty()) {
    options->tsince.clear();
    drop_file_settings("--tsince");
  }
  if (!ParseWords(words, parsing, error)) return false;
  // What a mode writes about the day after --clock, or about a pass that ends
  // up to a day after the window, must stay within the years that time text
  // can hold.
  constexpr std::int64_t kDayAfter = 86400;
  if (options->clock && *options->clock > kLastWritableTime - kDayAfter) {
    *error = "invalid --clock '" + options->clock_text +
             "' (the day after it must end by 9999-12-31T23:59:59Z)";
    return false;
  }
  if (options->mode == Mode::passes && options->from) {
    const double last = static_cast<double>(*options->from) +
                        (options->days.value_or(1.0) + 2.0) * static_cast<double>(kDayAfter);
    if (last > static_cast<double>(kLastWritableTime)) {
      *error = "invalid --from '" + options->from_text +
               "' (the window must end two days before 10000-01-01)";
      return false;
    }
  }
  if (parsing.help) {
    options->mode = Mode::help;
  } else if (parsing.version) {
    options->mode = Mode::version;
  }
  return true;
}

std::string ShowConfig(const Options& options) {
  std::string text = options.config_file.empty() ? "# no config file\n"
                                                 : "# config file " + options.config_file + "\n";
  text += "# the settings of " + NameOf(options.mode) + "\n";
  const auto overridden = [&](std::size_t i) {
    for (std::size_t j = i + 1; j < options.settings.size(); ++j) {
      if (options.settings[j].key == options.settings[i].key) return true;
    }
    return false;
  };
  bool keps = false;
  bool station = false;
  for (std::size_t i = 0; i < options.settings.size(); ++i) {
    const Setting& setting = options.settings[i];
    // --tsince adds to its list, and so do the stations; every other setting
    // replaces its key's.
    const bool is_station = setting.key == "station" || setting.key == "--station";
    const bool adds = setting.key == "--tsince" || is_station;
    if (!adds && overridden(i)) continue;
    keps = keps || setting.key == "keps";
    station = station || is_station;
    std::string line = setting.text;
    line.resize(std::max<std::size_t>(line.size() + 1, 32), ' ');
    line += "# " + setting.origin;
    if (!setting.used) line += ", not used by " + NameOf(options.mode);
    text += line + "\n";
  }
  if (!keps) text += "# keps keps.dat (the default)\n";
  if (!station) text += "# no station file\n";
  if (options.tracker_quality == 0) text += "# SGP trackers (the default; better or best)\n";
  return text;
}

const char* UsageText() {
  return "usage: tletrack [better|best] [sun] [moon] [aos|subsat] [geodetic] [keps FILE]\n"
         "                [station FILE] [--refraction] [--clock TIME]\n"
         "       tletrack wide [option words] [--refraction] [--clock TIME] [--local]\n"
         "                [--downlink FREQ] [--min-el DEG]\n"
         "       tletrack --once [option words] [--clock TIME] [--format csv|json] [--local]\n"
         "                [--refraction] [--downlink FREQ] [--uplink FREQ] [--jobs N]\n"
         "       tletrack --ephemeris [better|best] [sun] [moon] [geodetic] keps FILE\n"
         "                (--tsince LIST | --at TIME | --from TIME --to TIME --step SECONDS)\n"
         "                [--frame teme|ecef|geodetic|look] [station FILE ...]\n"
         "                [--refraction] [--downlink FREQ] [--uplink FREQ]\n"
         "                [--format csv|json] [--jobs N]\n"
         "       tletrack --passes keps FILE station FILE [better|best] [sun] [moon] [geodetic]\n"
         "                [--from TIME] [--days N] [--min-el DEG] [--visible] [--sort time]\n"
         "                [--refraction] [--local] [--format csv|json] [--jobs N]\n"
         "                [--plot FILE.svg]\n"
         "       tletrack --follow ID keps FILE station FILE [better|best] [geodetic]\n"
         "                [--clock TIME] [--for SECONDS] [--interval SECONDS]\n"
         "                [--downlink FREQ] [--uplink FREQ] [--rotctld HOST[:PORT]]\n"
         "                [--rotator-step DEG] [--park no|AZ,EL] [--rigctld HOST[:PORT]]\n"
         "                [--downlink-offset FREQ] [--uplink-offset FREQ] [--mode MODE]\n"
         "                [--min-el DEG] [--refraction] [--format csv|json]\n"
         "       tletrack --map FILE.svg [better|best] [sun] [moon] [geodetic] [keps FILE]\n"
         "                [station FILE ...] [--clock TIME] [--select LIST]\n"
         "                [--track MINUTES] [--min-el DEG] [--size WxH] [--local]\n"
         "  --select, --max-element-age, --max-age and --insecure serve every mode; any\n"
         "  other long option is refused (status 2) by a mode not shown with it here.\n"
         "\n"
         "Option words (any case, any order; a later one overrides an earlier one):\n"
         "  better        SGP4/SDP4 trackers          best      SGP8/SDP8 trackers\n"
         "                (default: SGP)\n"
         "  sun, moon     add the Sun, the Moon       aos       next AOS of objects below\n"
         "  subsat        sub-satellite point of objects below the horizon (wins over aos)\n"
         "  keps FILE     element file (default keps.dat): two-line or three-line\n"
         "                sets, or OMM CSV, JSON or XML; keps - reads standard input\n"
         "                (batch modes only); an http:// or https:// URL is fetched\n"
         "                into a cache (see Element files from the network)\n"
         "  station FILE  station file: latitude, east longitude (degrees), height (metres)\n"
         "  geodetic      the station on the WGS-84 ellipsoid at its height, as other\n"
         "                observers' tools place it (default: the tracker's sphere)\n"
         "  wide          the display takes the whole window: more columns, orders, a\n"
         "                search and a world map (keys below); --local puts its clock\n"
         "                and rises in the local zone, --downlink adds a Doppler column,\n"
         "                --min-el DEG draws the footprint to DEG on the map\n"
         "\n"
         "Batch modes:\n"
         "  --ephemeris   positions and velocities (CSV or JSON) at --tsince minutes after\n"
         "                each epoch, or at clock times --at, --from/--to/--step\n"
         "  --frame F     --ephemeris columns: teme (default) x,y,z,xdot,ydot,zdot inertial;\n"
         "                ecef the same Earth-fixed (velocity relative to the turning Earth);\n"
         "                geodetic latitude,longitude,height of the sub-satellite point\n"
         "                (WGS-84 with geodetic, else the trackers' globe); look\n"
         "                azimuth,elevation,range,range_rate from each station (a station\n"
         "                column when several), as --follow prints them, with downlink,\n"
         "                uplink for --downlink, --uplink\n"
         "  --passes      each pass (AOS, highest point, LOS) within --days (default 1)\n"
         "                from --from (default now)\n"
         "  --once        the tracking table once, at the clock time, to standard output\n"
         "                (CSV/JSON gain Doppler-shifted downlink, uplink with --downlink,\n"
         "                --uplink)\n"
         "  --follow ID   one object (catalogue number, name pattern as in --select that\n"
         "                matches one set, sun or moon) in real time from --clock, a line\n"
         "                per --interval (default 1 s) for --for seconds (default: until\n"
         "                Ctrl-C), with Doppler-shifted --downlink and --uplink;\n"
         "                --format json writes one object per line; aos_in: seconds to\n"
         "                the next pass. Points the rotator of --rotctld (default port\n"
         "                4533) while the object is at or above --min-el (default 0) and\n"
         "                tunes the radio of --rigctld (default port 4532)\n"
         "\n"
         "The rotator and the radio (--follow):\n"
         "  --rotctld HOST[:PORT]  each line asks the rotator where it stands (p) and\n"
         "                prints it as rotator_azimuth, rotator_elevation (its own numbers;\n"
         "                empty when it did not answer); says on standard error when the\n"
         "                rotator stays more than the step + 5 degrees behind for 5 s\n"
         "  --rotator-step DEG  point the rotator (P) only once the object has moved DEG\n"
         "                on the sky from the last command (default 1; 0: every line);\n"
         "                the first line of a pass, the park and the last line of --for\n"
         "                always go out\n"
         "  --park no|AZ,EL  between passes: by default the rotator is parked where the\n"
         "                next pass will reach --min-el, as soon as the last one has\n"
         "                ended (and at the start); no sends nothing; AZ,EL parks there\n"
         "  --rigctld HOST[:PORT]  the receive frequency (F), with an uplink split on\n"
         "                (S 1 VFOB) and the transmit frequency (I), each when it changed\n"
         "  --downlink-offset FREQ, --uplink-offset FREQ  a converter's oscillator: the\n"
         "                radio is tuned to the shifted frequency less FREQ (either sign);\n"
         "                the columns stay the frequencies at the antenna\n"
         "  --mode MODE   set once at the start (M MODE 0, and X MODE 0 with --uplink):\n"
         "                FM, USB, LSB, CW, CWR, AM, PKTUSB, ... as hamlib names them\n"
         "  FREQ: 437.8M, 437.8MHz, 145990k, 145.99e6 or 437800000 (Hz); a bare number\n"
         "  below 1 MHz is refused as one that lacks its unit, and so is anything above\n"
         "  300 GHz.\n"
         "  --jobs N      threads for the batch modes (default: one per core; 1: serial)\n"
         "\n"
         "Pictures (SVG, self-contained):\n"
         "  --map FILE    the world at --clock (default now): land, graticule, night and\n"
         "                twilight, the Sun (and the Moon with moon) overhead, each station,\n"
         "                each object with its ground track one orbit either side (or\n"
         "                --track MINUTES) and its footprint down to --min-el (default 0);\n"
         "                above 50 objects markers only, unless --track. --size WxH\n"
         "                (default 1440x720, the width twice the height)\n"
         "  --plot FILE   --passes: also draws the listed passes (at most 12) as a polar sky\n"
         "                plot: zenith at the centre, north up, east right; rise, summit and\n"
         "                set marked with their times (local with --local), the lit part of\n"
         "                a visible pass bolder, --min-el as a dashed ring\n"
         "\n"
         "  --select LIST keep only these sets: catalogue numbers (25544), ranges\n"
         "                (25544-25600) and name patterns (NOAA*, ISS?), comma-separated\n"
         "  --max-element-age DAYS  warn of sets whose epoch is more than DAYS from the\n"
         "                time asked (default 14; 0 never warns)\n"

         "\n"
         "The observer (every mode with a station unless said):\n"
         "  --refraction  apparent elevations for an optical observer (standard atmosphere)\n"
         "  --min-el DEG  --passes: only passes whose highest elevation is at least DEG\n"
         "                (default 0: every pass that climbs to 1 degree is found);\n"
         "                --follow: the rotator is pointed while at or above DEG;\n"
         "                --map: the footprint is the ground that sees the object at DEG\n"
         "  --station S   a station besides 'station FILE': LAT,LON[,HEIGHT_M] (degrees,\n"
         "                metres) or a Maidenhead locator (JO02, IO91wm, FN31pr28), at the\n"
         "                centre of its square; stations and station files may be given\n"
         "                several times: --passes and --once list every station's rows\n"
         "                with a station column, the other modes use the first\n"
         "  --mutual      --passes: the windows in which the object is at or above\n"
         "                --min-el from every station at once\n"
         "  --visible     --passes: only passes seen lit at 10 degrees or more in a dark sky\n"
         "  --sort time   --passes: all passes of all objects in order of AOS\n"
         "  --local       times in the local zone (TZ) with their offset, in every mode\n"
         "                (the display and the --once table: their clock line)\n"
         "  Example: tletrack --passes keps keps.dat station home.txt better geodetic\n"
         "           --min-el 10 --visible --sort time --local\n"
         "\n"
         "Element files from the network (keps URL, in every mode):\n"
         "  the answer is kept in $XDG_CACHE_HOME/tletrack/ (default ~/.cache/tletrack/),\n"
         "  replaced only by a complete answer that holds element sets, and used\n"
         "  only while it matches the size and SHA-256 recorded with it.\n"
         "  --max-age AGE use a copy younger than AGE without asking the server\n"
         "                (seconds, or 30m, 2h, 1d; default 2h; 0 always asks); an older\n"
         "                copy is revalidated. When the server cannot be reached or\n"
         "                gives no element sets, a copy is used with a warning;\n"
         "                without one the program stops (status 2).\n"
         "  --insecure    do not verify the server's certificate (warned about)\n"

         "  Timeouts: 10 s to connect, 60 s in all (environment variables\n"
         "  TLETRACK_CONNECT_TIMEOUT, TLETRACK_TRANSFER_TIMEOUT in seconds);\n"
         "  at most 5 redirects, to http or https only; at most 1 GiB.\n"
         "  The ISS from a public OMM feed of current elements:\n"
         "    tletrack better station station.txt keps \\\n"
         "      'https://celestrak.org/NORAD/elements/gp.php?CATNR=25544&FORMAT=json'\n"
         "\n"
         "Config file: $XDG_CONFIG_HOME/tletrack/config (~/.config/tletrack/config), or\n"
         "  the file TLETRACK_CONFIG names, is read before the command line, which\n"
         "  overrides it. Each line holds option words and long options as on the command\n"
         "  line (quoted as in the shell; # begins a comment); relative file names are\n"
         "  taken from the file's folder, ~ is the home folder. An option the mode does\n"
         "  not use is skipped there; an unknown word or a bad value is an error\n"
         "  (status 2).\n"
         "    better geodetic\n"
         "    station home.txt\n"
         "    --min-el 10\n"
         "  --no-config   read no config file\n"
         "  --show-config print the words and options in effect, each with where it was\n"
         "                set, and run nothing\n"
         "\n"
         "TIME is ISO 8601 (2026-12-22T03:00:00Z, 2026-12-22T03:00:00.5Z,\n"
         "2026-12-22T04:00:00+01:00, 2026-12-22) or now.\n"
         "  --clock TIME  start the display's clock at TIME\n"
         "  --help, -h    this text            --version  the version\n"
         "  --            ends the long options: later words are option words or file names\n"
         "\n"
         "Keys in the display: arrows and H/P scroll by one, Page Up/Down and I/Q by ten;\n"
         "any other key ends the program. With NO_COLOR set and not empty the display has\n"
         "no colours (highlighted rows in reverse video); it needs a terminal (TERM) that\n"
         "can place the cursor.\n"
         "Keys in the wide display: arrows, Page Up/Down, Home, End move the cursor;\n"
         "s order (catalogue, elevation, next AOS, name); / find by name as you type\n"
         "(Enter keeps, Esc cancels), n next match; m map or table; ? the keys; q or Esc\n"
         "quit; other keys do nothing.\n";
}

}  // namespace tletrack::cli
