#include "output/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/fail.h"

namespace tletrack::cli {

void OccupyClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

int FinishStandardOutput(int reason_errno) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout) && reason_errno == 0) return 0;
  if (reason_errno == 0) reason_errno = errno;
  return Fail(1, std::string("cannot write to standard output: ") +
                     (reason_errno != 0 ? std::strerror(reason_errno) : "write error"));
}

}  // namespace tletrack::cli
