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

// LIST as the reader's filter: Keep answers as Selected does and notes which
// items have matched a set so far.
class SelectionFilter {
 public:
  explicit SelectionFilter(const std::string& list);
  bool Keep(const ZvSatelliteData& record);
  // The items that matched no set offered to Keep.
  std::vector<std::string> Unmatched() const;

 private:
  std::vector<std::string> items_;
  std::vector<bool> matched_;
};

// '*' any run of characters, '?' one character (a whole UTF-8 character),
// ASCII letters in either case.
bool MatchesPattern(const std::string& pattern, const std::string& text);

}  // namespace tletrack::cli
