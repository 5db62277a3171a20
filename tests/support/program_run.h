// Runs the built program with a shell command line of words; collects its
// exit status, standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <string>

#include "temp_file.h"
#include "tmux_session.h"

namespace tletrack::testing_support {

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline ProgramResult RunTletrack(const std::string& words) {
  const TempFile out("", ".out");
  const TempFile err("", ".err");
  const std::string command = Quoted(TLETRACK_EXE) + " " + words + " >" + out.path() + " 2>" +
                              err.path() + " </dev/null";
  const int raw = std::system(command.c_str());
  ProgramResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = FileText(out.path());
  result.err = FileText(err.path());
  return result;
}

}  // namespace tletrack::testing_support
