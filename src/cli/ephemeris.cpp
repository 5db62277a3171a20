#include "cli/commands.h"

namespace tletrack::cli {

int RunEphemeris(const Options&) { return Fail(1, "--ephemeris is not built yet"); }

}  // namespace tletrack::cli
