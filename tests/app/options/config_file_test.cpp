// The config file: words and options set once, read before the command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "options/options.h"
#include "support/run_program.h"
#include "support/temp_file.h"

namespace tletrack::cli {
namespace {

using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempFile;

struct Parsed {
  bool ok = false;
  std::string error;
  Options options;
};

Parsed Parse(const TempFile& config, std::vector<const char*> words, bool named = true) {
  words.insert(words.begin(), "tletrack");
  const ConfigPlace place{config.path(), named, "/home/someone"};
  Parsed parsed;
  parsed.ok = ParseArguments(static_cast<int>(words.size()), words.data(), 0, place,
                             &parsed.options, &parsed.error);
  return parsed;
}

std::string FolderOf(const TempFile& file) { return file.path().substr(0, file.path().rfind('/')); }

TEST(ConfigFile, ComesBeforeTheCommandLineWhichOverridesIt) {
  const TempFile config(
      "# my station\n"
      "\n"
      "best geodetic   # the accurate answers\n"
      "--min-el 10 --sort time\n"
      "--format=json\n");
  const Parsed plain = Parse(config, {"--passes"});
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.options.tracker_quality, 2);
  EXPECT_TRUE(plain.options.geodetic);
  EXPECT_EQ(plain.options.min_el, 10.0);
  EXPECT_TRUE(plain.options.sort_by_time);
  EXPECT_EQ(plain.options.format, Format::json);
  EXPECT_EQ(plain.options.config_file, config.path());

  const Parsed overridden = Parse(config, {"--passes", "better", "--min-el", "5", "--format=csv"});
  ASSERT_TRUE(overridden.ok) << overridden.error;
  EXPECT_EQ(overridden.options.tracker_quality, 1);
  EXPECT_EQ(overridden.options.min_el, 5.0);
  EXPECT_EQ(overridden.options.format, Format::csv);
}

TEST(ConfigFile, SetsTheWideDisplayAndTheOptionsItTakesInAnyOrder) {
  const TempFile config("--min-el 10\nwide\n");
  const Parsed display = Parse(config, {});
  ASSERT_TRUE(display.ok) << display.error;
  EXPECT_TRUE(display.options.wide);
  EXPECT_EQ(display.options.min_el, 10.0);
  // Without the word the display skips the option, as a mode that does not use it.
  const TempFile plain("--min-el 10\n");
  const Parsed skipped = Parse(plain, {});
  ASSERT_TRUE(skipped.ok) << skipped.error;
  EXPECT_EQ(skipped.options.min_el, 0.0);
  const Parsed from_the_command_line = Parse(plain, {"wide"});
  ASSERT_TRUE(from_the_command_line.ok) << from_the_command_line.error;
  EXPECT_EQ(from_the_command_line.options.min_el, 10.0);
}

TEST(ConfigFile, NoConfigReadsNoneAndHelpNeedsNone) {
  const TempFile config("best\n--min-el 10\n");
  const Parsed parsed = Parse(config, {"--passes", "--no-config"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.tracker_quality, 0);
  EXPECT_EQ(parsed.options.min_el, 0.0);
  EXPECT_EQ(parsed.options.config_file, "");
  // A broken file must not keep anyone from the help.
  const TempFile broken("bettr\n");
  for (const char* word : {"--help", "--version"}) {
    EXPECT_TRUE(Parse(broken, {word}).ok) << word;
  }
  EXPECT_TRUE(Parse(broken, {"--no-config"}).ok);
  EXPECT_FALSE(Parse(broken, {}).ok);
}

TEST(ConfigFile, TakesRelativeNamesFromItsFolderAndTildeAsHome) {
  const TempFile config(
      "keps current.tle\n"
      "station ~/home.txt\n");
  const Parsed parsed = Parse(config, {"--once"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.keps_file, FolderOf(config) + "/current.tle");
  EXPECT_EQ(parsed.options.station_file, "/home/someone/home.txt");

  struct Case {
    const char* line;
    std::string keps;
  };
  const std::vector<Case> cases = {
      {"keps /data/x.tle", "/data/x.tle"},
      {"keps ../x.tle", FolderOf(config) + "/../x.tle"},
      {"keps ~", "/home/someone"},
      {"keps ~x.tle", FolderOf(config) + "/~x.tle"},
      {"keps -", "-"},
      {"keps 'https://example.org/a b.tle'", "https://example.org/a b.tle"},
  };
  for (const Case& c : cases) {
    const TempFile one(std::string(c.line) + "\n");
    const Parsed p = Parse(one, {"--once"});
    ASSERT_TRUE(p.ok) << c.line << ": " << p.error;
    EXPECT_EQ(p.options.keps_file, c.keps) << c.line;
  }
  // On the command line a relative name stays relative to where one stands.
  EXPECT_EQ(Parse(config, {"--once", "keps", "mine.tle"}).options.keps_file, "mine.tle");
}

TEST(ConfigFile, ListsOnTheCommandLineReplaceTheFilesLists) {
  const TempFile config("station home.txt\n--tsince 0,60\n");
  const Parsed file_only = Parse(config, {"--ephemeris"});
  ASSERT_TRUE(file_only.ok) << file_only.error;
  EXPECT_EQ(file_only.options.station_files,
            std::vector<std::string>{FolderOf(config) + "/home.txt"});
  EXPECT_EQ(file_only.options.tsince, (std::vector<double>{0, 60}));
  const Parsed both = Parse(config, {"--ephemeris", "station", "a.txt", "--tsince", "5", "station",
                                     "b.txt", "--tsince", "7"});
  ASSERT_TRUE(both.ok) << both.error;
  EXPECT_EQ(both.options.station_files, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(both.options.tsince, (std::vector<double>{5, 7}));
  const std::string shown = ShowConfig(both.options);
  EXPECT_EQ(shown.find("home.txt"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("0,60"), std::string::npos) << shown;
  EXPECT_NE(shown.find("station a.txt"), std::string::npos) << shown;
  EXPECT_NE(shown.find("--tsince 5 "), std::string::npos) << shown;
}

TEST(ConfigFile, SplitsLinesAsTheShellDoes) {
  const TempFile config(
      "station \"my home.txt\" keps 'a #b.tle'\r\n"
      "--select ISS\\ \\(ZARYA\\)\n");
  const Parsed parsed = Parse(config, {"--once"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.station_file, FolderOf(config) + "/my home.txt");
  EXPECT_EQ(parsed.options.keps_file, FolderOf(config) + "/a #b.tle");
  EXPECT_EQ(parsed.options.select, "ISS (ZARYA)");
}

TEST(ConfigFile, SkipsWhatTheModeDoesNotUseButChecksItsValue) {
  const TempFile config("--visible --days 2\n--clock 2026-12-22T03:00:00Z\n--rotctld localhost\n");
  const Parsed display = Parse(config, {});
  ASSERT_TRUE(display.ok) << display.error;
  EXPECT_FALSE(display.options.visible_only);
  EXPECT_FALSE(display.options.days.has_value());
  EXPECT_TRUE(display.options.clock.has_value());
  EXPECT_EQ(display.options.rotctld, "");
  const Parsed passes = Parse(config, {"--passes"});
  ASSERT_TRUE(passes.ok) << passes.error;
  EXPECT_TRUE(passes.options.visible_only);
  EXPECT_EQ(passes.options.days, 2.0);
  EXPECT_FALSE(passes.options.clock.has_value());
  // On the command line the same option is refused.
  EXPECT_FALSE(Parse(config, {"--visible"}).ok);

  const TempFile wrong("better\n--days 0\n");
  const Parsed parsed = Parse(wrong, {"--once"});
  EXPECT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.error, wrong.path() +
                              ":2: invalid --days '0' (expected a number of days above "
                              "0, at most 366)");
}

TEST(ConfigFile, NamesTheFileAndLineOfEachFault) {
  struct Case {
    const char* text;
    std::string error;  // after "FILE:"
  };
  const std::vector<Case> cases = {
      {"better\n\n# fine\nbettr\n", "4: unknown word 'bettr'"},
      {"--min-el 91\n", "1: invalid --min-el '91' (expected degrees from 0 to 90)"},
      {"better\n--min-els 9\n", "2: unknown option '--min-els' (see tletrack --help)"},
      {"--min-el\n", "1: missing value: --min-el needs a value"},
      {"station\n", "1: missing file name: 'station' must be followed by a file name"},
      {"keps 'x.tle\n", "1: unterminated quote"},
      {"--passes\n", "1: --passes belongs on the command line, not in a config file"},
      {"--no-config\n", "1: --no-config belongs on the command line, not in a config file"},
      {"--follow 25544\n", "1: --follow belongs on the command line, not in a config file"},
  };
  for (const Case& c : cases) {
    const TempFile config(c.text);
    const Parsed parsed = Parse(config, {"--once"});
    EXPECT_FALSE(parsed.ok) << c.text;
    EXPECT_EQ(parsed.error, config.path() + ":" + c.error);
  }
}

TEST(ConfigFile, AMissingFileIsAnErrorOnlyWhenNamed) {
  const std::string missing = ::testing::TempDir() + "tletrack_no_such_config";
  std::vector<const char*> words = {"tletrack", "--once"};
  Options options;
  std::string error;
  EXPECT_TRUE(ParseArguments(2, words.data(), 0, ConfigPlace{missing, false, ""}, &options, &error))
      << error;
  EXPECT_EQ(options.config_file, "");
  EXPECT_FALSE(
      ParseArguments(2, words.data(), 0, ConfigPlace{missing, true, ""}, &options, &error));
  EXPECT_EQ(error, "cannot read config file '" + missing + "': No such file or directory");
  // One that is there but cannot be read is a fault even in the usual place.
  char folder[] = "/tmp/tletrack_config_folder_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  EXPECT_FALSE(
      ParseArguments(2, words.data(), 0, ConfigPlace{folder, false, ""}, &options, &error));
  EXPECT_EQ(error, "cannot read config file '" + std::string(folder) + "': Is a directory");
  ::rmdir(folder);
}

TEST(ConfigFile, IsFoundByTletrackConfigThenXdgConfigHomeThenHome) {
  struct Case {
    const char* tletrack_config;
    const char* xdg_config_home;
    const char* home;
    std::string path;
    bool named;
  };
  const std::vector<Case> cases = {
      {"/etc/mine", "/x", "/h", "/etc/mine", true},
      {"rel/mine", nullptr, nullptr, "rel/mine", true},
      {"", "/x", "/h", "/x/tletrack/config", false},
      {nullptr, "/x", "/h", "/x/tletrack/config", false},
      {nullptr, "relative", "/h", "/h/.config/tletrack/config", false},
      {nullptr, "", "/h", "/h/.config/tletrack/config", false},
      {nullptr, nullptr, nullptr, "", false},
  };
  for (const Case& c : cases) {
    const ConfigPlace place = FindConfigFile(c.tletrack_config, c.xdg_config_home, c.home);
    EXPECT_EQ(place.path, c.path);
    EXPECT_EQ(place.named, c.named) << c.path;
  }
}

// Sets an environment variable for the program runs of one test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old;
    had_ = old != nullptr;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

const std::string kData = TLETRACK_SAMPLE_DATA;

TEST(ConfigFileProgram, ShowsEachSettingInEffectWithWhereItWasSet) {
  const TempFile config("best geodetic\nkeps " + kData +
                        "/sample.tle\n--min-el 10\n--clock 2026-12-22T03:00:00Z\n");
  const ScopedVariable variable("TLETRACK_CONFIG", config.path());
  const ProgramResult r = RunProgram({"--passes", "--show-config", "better", "--min-el", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string at = "# " + config.path() + ":";
  // Settings are padded to 32 columns, and a longer one is one blank from its origin.
  std::string keps = "keps " + kData + "/sample.tle ";
  if (keps.size() < 32) keps.resize(32, ' ');
  EXPECT_EQ(r.out, "# config file " + config.path() +
                       "\n"
                       "# the settings of --passes\n"
                       "geodetic                        " +
                       at + "1\n" + keps + at +
                       "2\n"
                       "--clock 2026-12-22T03:00:00Z    " +
                       at +
                       "4, not used by --passes\n"
                       "better                          # command line\n"
                       "--min-el 5                      # command line\n"
                       "# no station file\n");
}

TEST(ConfigFileProgram, RunsWithTheFileOfTletrackConfig) {
  const std::vector<std::string> run = {
      "--once",   "keps", kData + "/sample.tle", "station", kData + "/station.txt",
      "--format", "csv"};
  std::vector<std::string> with_clock = run;
  with_clock.insert(with_clock.end(), {"--clock", "2026-12-22T03:00:00Z"});
  const ProgramResult expected = RunProgram(with_clock);
  ASSERT_EQ(expected.status, 0) << expected.err;

  // The file's clock gives the same table as the command line's.
  const TempFile config("--clock 2026-12-22T03:00:00Z\n");
  const ScopedVariable variable("TLETRACK_CONFIG", config.path());
  const ProgramResult configured = RunProgram(run);
  EXPECT_EQ(configured.status, 0) << configured.err;
  EXPECT_EQ(configured.out, expected.out);
  std::vector<std::string> no_config = run;
  no_config.push_back("--no-config");
  EXPECT_NE(RunProgram(no_config).out, expected.out);

  const TempFile wrong("--clock yesterday\n");
  const ScopedVariable broken("TLETRACK_CONFIG", wrong.path());
  const ProgramResult refused = RunProgram(run);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err.rfind("tletrack: " + wrong.path() + ":1: invalid ", 0), 0u) << refused.err;
  EXPECT_NE(refused.err.find("'yesterday'"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
}

TEST(ConfigFileProgram, ReadsTheDefaultPlaceUnderXdgConfigHome) {
  char folder[] = "/tmp/tletrack_config_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string dir = std::string(folder) + "/tletrack";
  ASSERT_EQ(
      std::system(("mkdir -p '" + dir + "' && printf 'best\\n' > '" + dir + "/config'").c_str()),
      0);
  const ScopedVariable unnamed("TLETRACK_CONFIG", "");
  const ScopedVariable xdg("XDG_CONFIG_HOME", folder);
  const ProgramResult r = RunProgram({"--once", "--show-config"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("best                            # " + dir + "/config:1\n"),
            std::string::npos)
      << r.out;
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

}  // namespace
}  // namespace tletrack::cli
