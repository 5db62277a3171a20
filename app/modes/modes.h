// The program's modes apart from the display. Each returns the process exit
// status.
#pragma once

#include "options/options.h"

namespace tletrack::cli {

int RunEphemeris(const Options& options);
int RunPasses(const Options& options);
int RunOnce(const Options& options);
// Follows one object with a rotator and a radio until a signal ends it.
int RunFollow(const Options& options);
// The world map at the clock time, as an SVG file.
int RunMap(const Options& options);

}  // namespace tletrack::cli
