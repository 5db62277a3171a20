#include "options/selection.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tletrack::cli {

namespace {
std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    items.push_back(
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// digits, or digits-digits: false for a name pattern.
bool NumberRange(const std::string& item, std::int64_t* first, std::int64_t* last) {
  const std::size_t dash = item.find('-');
  const std::string a = item.substr(0, dash);
  const std::string b = dash == std::string::npos ? a : item.substr(dash + 1);
  if (!AllDigits(a) || !AllDigits(b)) return false;
  *first = std::stoll(a);
  *last = std::stoll(b);
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes of the UTF-8 character that starts at `at` (1 for a stray byte).
std::size_t CharacterLength(const std::string& text, std::size_t at) {
  std::size_t n = 1;
  while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xc0) == 0x80) ++n;
  return n;
}

int CatalogueOf(const ZvSatelliteData& record) {
  return record.elements_given ? record.sat_id : CatalogueNumber(record.text[0]);
}
}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& text) {
  // Iterative with one backtrack point: linear enough for any name.
  std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t += CharacterLength(text, t);
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && Lower(pattern[p]) == Lower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      resume += CharacterLength(text, resume);
      t = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool CheckSelection(const std::string& list, std::string* problem) {
  for (const std::string& item : Items(list)) {
    if (item.empty()) {
      *problem = "an empty item";
      return false;
    }
    std::int64_t first = 0, last = 0;
    if (NumberRange(item, &first, &last) && first > last) {
      *problem = "the range '" + item + "' runs backwards";
      return false;
    }
  }
  return true;
}

bool Selected(const std::string& list, const ZvSatelliteData& record) {
  const std::string name(record.name, strnlen(record.name, sizeof record.name));
  for (const std::string& item : Items(list)) {
    std::int64_t first = 0, last = 0;
    if (NumberRange(item, &first, &last)) {
      const std::int64_t number = CatalogueOf(record);
      if (number >= first && number <= last) return true;
    } else if (MatchesPattern(item, name)) {
      return true;
    }
  }
  return false;
}

SelectionFilter::SelectionFilter(const std::string& list)
    : items_(Items(list)), matched_(items_.size(), false) {}

bool SelectionFilter::Keep(const ZvSatelliteData& record) {
  bool kept = false;
  // Every item is tried, so that each one that matches anything is known.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (Selected(items_[i], record)) kept = matched_[i] = true;
  }
  return kept;
}

std::vector<std::string> SelectionFilter::Unmatched() const {
  std::vector<std::string> unmatched;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!matched_[i]) unmatched.push_back(items_[i]);
  }
  return unmatched;
}

}  // namespace tletrack::cli
