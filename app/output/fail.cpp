#include <cstdio>
#include <string>

#include "output/fail.h"

namespace tletrack::cli {

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "tletrack: %s\n", message.c_str());
  return status;
}

}  // namespace tletrack::cli
