#include "cli/commands.h"

namespace tletrack::cli {

int RunPasses(const Options&) { return Fail(1, "--passes is not built yet"); }

}  // namespace tletrack::cli
