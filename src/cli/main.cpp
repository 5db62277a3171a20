#include <clocale>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/standard_output.h"
#include "cli/time_text.h"

int main(int argc, char** argv) {
  using namespace tletrack::cli;
  // Character handling for the terminal only: numbers are always written
  // with a decimal point, whatever the user's locale says.
  std::setlocale(LC_CTYPE, "");
  OccupyClosedStandardStreams();

  Options options;
  std::string error;
  if (!ParseCommandLine(argc, argv, Now(), &options, &error)) return Fail(2, error);
  for (const std::string& word : options.ignored_words) {
    std::fprintf(stderr, "tletrack: ignoring unknown word '%s'\n", word.c_str());
  }
  switch (options.mode) {
    case Mode::help:
      std::fputs(UsageText(), stdout);
      return FinishStandardOutput();
    case Mode::version:
      std::printf("tletrack %s\n", TLETRACK_VERSION);
      return FinishStandardOutput();
    case Mode::ephemeris:
      return RunEphemeris(options);
    case Mode::passes:
      return RunPasses(options);
    case Mode::once:
      return RunOnce(options);
    case Mode::follow:
      return RunFollow(options);
    case Mode::display:
      break;
  }
  return tletrack::display::RunDisplay(options);
}
