#include "cli/commands.h"

namespace tletrack::display {

int RunDisplay(const cli::Options&) { return cli::Fail(1, "the tracking display is not built yet"); }

}  // namespace tletrack::display
