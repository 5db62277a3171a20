// Where the element sets of `keps` come from: the file as named, or for an
// http or https URL the cached copy, fetched or revalidated when it is older
// than --max-age.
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

// Leaves a file name in keps_file unchanged; replaces a URL by the name of a
// local file that holds its element sets, fetching when needed, and keeps
// the URL in keps_name for messages. Faults with a copy at hand are warned
// about on standard error and the copy is used. False with the message for
// "tletrack: MESSAGE" otherwise.
bool ResolveElementSource(Options* options, std::string* error);

}  // namespace tletrack::cli
