// Standard output as the batch modes use it: a failed write or flush is a
// run-time failure, never a silent success.
#pragma once

#include <string>

namespace tletrack::cli {

// Puts a read-only /dev/null on any of descriptors 0, 1 and 2 that is closed,
// so that no file opened later takes a standard stream's place; writes to a
// closed standard output still fail, as they would have.
void OccupyClosedStandardStreams();

// Flushes standard output. Returns 0 when everything written so far reached
// it, otherwise reports "cannot write to standard output: REASON" and
// returns 1. `reason_errno` is the error of a write that already failed
// (0: none known).
int FinishStandardOutput(int reason_errno = 0);

}  // namespace tletrack::cli
