#include "cli/commands.h"

namespace tletrack::cli {

int RunOnce(const Options&) { return Fail(1, "--once is not built yet"); }

}  // namespace tletrack::cli
