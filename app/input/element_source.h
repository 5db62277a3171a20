// Where the element sets of `keps` come from: the file as named, or for an
// http or https URL the cached copy, fetched or revalidated when it is older
// than --max-age or does not match its record.
#pragma once

#include <cstdint>
#include <string>

#include "options/options.h"

namespace tletrack::cli {

// The number of element sets in a local file, or -1 with the reason when it
// cannot be read or passes the reader's bounds; with none, *hint may say
// what the file looks like instead. A download is kept only when this finds
// at least one.
int CountElementSets(const std::string& path, std::string* reason, std::string* hint);

// Holds open, for the run, the file that a URL's element sets are read
// from: a cached copy as it was checked, or a download not kept.
class HeldElementFile {
 public:
  HeldElementFile() = default;
  ~HeldElementFile();
  HeldElementFile(const HeldElementFile&) = delete;
  HeldElementFile& operator=(const HeldElementFile&) = delete;
  void Hold(int fd);  // takes over fd, closing the one held before

 private:
  int fd_ = -1;
};

// Leaves a file name in keps_file unchanged; replaces a URL by the name of a
// file that holds its element sets (one that *held keeps open), fetching
// when needed, and keeps the URL in keps_name for messages. Faults with a
// copy at hand are warned about on standard error and the copy is used; a
// cache that cannot be used is warned about and the URL fetched without
// it. False with the message for "tletrack: MESSAGE" otherwise.
bool ResolveElementSource(Options* options, HeldElementFile* held, std::string* error);

}  // namespace tletrack::cli
