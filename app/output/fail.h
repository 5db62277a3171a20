// The one way the program reports an error.
#pragma once

#include <string>

namespace tletrack::cli {

// Reports "tletrack: MESSAGE" on standard error and returns `status`.
int Fail(int status, const std::string& message);

}  // namespace tletrack::cli
