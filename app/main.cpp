#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/startup.h"
#include "input/element_source.h"
#include "modes/modes.h"
#include "options/time_text.h"
#include "output/fail.h"
#include "output/standard_output.h"

int main(int argc, char** argv) {
  using namespace tletrack::cli;
  // Character handling for the terminal only: numbers are always written
  // with a decimal point, whatever the user's locale says.
  std::setlocale(LC_CTYPE, "");
  OccupyClosedStandardStreams();

  Options options;
  HeldElementFile element_file;  // open until the modes have read it
  std::string error;
  const ConfigPlace config = FindConfigFile(std::getenv("TLETRACK_CONFIG"),
                                            std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (!ParseArguments(argc, argv, Now(), config, &options, &error)) return Fail(2, error);
  for (const std::string& word : options.ignored_words) {
    std::fprintf(stderr, "tletrack: ignoring unknown word '%s'\n", word.c_str());
  }
  if (options.show_config && options.mode != Mode::help && options.mode != Mode::version) {
    std::fputs(ShowConfig(options).c_str(), stdout);
    return FinishStandardOutput();
  }
  if (options.mode != Mode::help && options.mode != Mode::version) {
    // A URL becomes its cached copy here, before any mode (and the
    // display's screen) starts.
    if (!ResolveElementSource(&options, &element_file, &error)) return Fail(2, error);
  }
  switch (options.mode) {
    case Mode::help: {
      // The text is longer than the stream's buffer: a failed write is
      // known, with its reason, here and not only at the flush.
      errno = 0;
      const bool written = std::fputs(UsageText(), stdout) >= 0;
      return FinishStandardOutput(written ? 0 : errno);
    }
    case Mode::version:
      std::printf("tletrack %s\n", TLETRACK_VERSION);
      return FinishStandardOutput();
    case Mode::ephemeris: return RunEphemeris(options);
    case Mode::passes: return RunPasses(options);
    case Mode::once: return RunOnce(options);
    case Mode::follow: return RunFollow(options);
    case Mode::map: return RunMap(options);
    case Mode::display: break;
  }
  return tletrack::display::RunDisplay(options);
}
