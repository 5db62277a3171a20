// The program's batch modes. Each returns the process exit status.
#pragma once

#include "common/options.h"

namespace tletrack::cli {

int RunEphemeris(const Options& options);
int RunPasses(const Options& options);
int RunOnce(const Options& options);

}  // namespace tletrack::cli
