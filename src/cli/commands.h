// The program's modes. Each returns the process exit status.
#pragma once

#include "cli/options.h"

namespace tletrack::cli {

int RunEphemeris(const Options& options);
int RunPasses(const Options& options);
int RunOnce(const Options& options);
int RunFollow(const Options& options);

// Reports "tletrack: MESSAGE" on standard error and returns `status`.
int Fail(int status, const std::string& message);

}  // namespace tletrack::cli

namespace tletrack::display {

int RunDisplay(const cli::Options& options);

}  // namespace tletrack::display
