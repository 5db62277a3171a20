// --select LIST: catalogue numbers, ranges and name patterns that choose
// the sets to keep from a large element file.
#pragma once

#include <string>
#include <vector>

#include "tletrack.h"

namespace tletrack::cli {

// Whether LIST is well formed; `problem` says what is wrong if not.
bool CheckSelection(const std::string& list, std::string* problem);

// Whether a record as read (name before cleaning) matches LIST: an item of
// digits is a catalogue number, digits-digits a range, anything else a
// name pattern with * and ?, case-insensitive, matched against the whole name.
bool Selected(const std::string& list, const ZvSatelliteData& record);

// The items of LIST that match none of the records from `first` on.
std::vector<std::string> UnmatchedItems(const std::string& list,
                                        const std::vector<ZvSatelliteData>& records,
                                        std::size_t first = 0);

// Keeps the matching records from `first` on, in file order, in place (those
// before `first` stay). False when none of them matches.
bool ApplySelection(const std::string& list, std::vector<ZvSatelliteData>* records,
                    std::size_t first = 0);

// '*' any run of characters, '?' one character (a whole UTF-8 character),
// ASCII letters in either case.
bool MatchesPattern(const std::string& pattern, const std::string& text);

}  // namespace tletrack::cli
