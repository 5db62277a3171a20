// OMM CSV: RFC 4180 records (quoted fields may hold commas, doubled quotes
// and line ends), CR LF or LF, the first record naming the keywords.
#include <cstddef>

#include "elements/omm_forms.h"

namespace tletrack::omm {

namespace {
// One record from `*at`; false at the end of the text.
bool NextRecord(std::string_view text, std::size_t* at, std::vector<std::string>* fields,
                bool* unterminated) {
  fields->clear();
  if (*at >= text.size()) return false;
  std::string field;
  bool quoted = false;
  bool was_quoted = false;
  std::size_t i = *at;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"' && !was_quoted && field.empty()) {
      quoted = was_quoted = true;
    } else if (c == ',') {
      fields->push_back(std::move(field));
      field.clear();
      was_quoted = false;
    } else if (c == '\n') {
      break;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;  // the CR of CR LF
    } else {
      field += c;
    }
  }
  *unterminated = quoted;
  fields->push_back(std::move(field));
  *at = i < text.size() ? i + 1 : i;
  return true;
}

bool IsEmptyRecord(const std::vector<std::string>& fields) {
  return fields.size() == 1 && fields[0].find_first_not_of(" \t\r") == std::string::npos;
}
}  // namespace

bool IsCsvHeader(std::string_view line) {
  if (line.find(',') == std::string_view::npos) return false;
  std::size_t at = 0;
  std::vector<std::string> fields;
  bool unterminated = false;
  NextRecord(line, &at, &fields, &unterminated);
  bool mean_motion = false, epoch = false;
  for (std::string& f : fields) {
    while (!f.empty() && (f.back() == ' ' || f.back() == '\r')) f.pop_back();
    while (!f.empty() && f.front() == ' ') f.erase(0, 1);
    mean_motion = mean_motion || f == kMarkerKeyword;
    epoch = epoch || f == "EPOCH";
  }
  return mean_motion && epoch;
}

bool ReadCsv(std::string_view text, std::vector<Fields>* sets, std::string* error) {
  std::size_t at = 0;
  std::vector<std::string> header;
  bool unterminated = false;
  do {
    if (!NextRecord(text, &at, &header, &unterminated)) {
      *error = "no header line";
      return false;
    }
  } while (IsEmptyRecord(header));
  for (std::string& keyword : header) {
    while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
    while (!keyword.empty() && keyword.front() == ' ') keyword.erase(0, 1);
  }
  std::vector<std::string> row;
  while (NextRecord(text, &at, &row, &unterminated)) {
    if (IsEmptyRecord(row)) continue;
    Fields fields;
    // A short row lacks its last keywords, which the set then misses.
    for (std::size_t i = 0; i < header.size() && i < row.size(); ++i) {
      fields.emplace_back(header[i], row[i]);
    }
    sets->push_back(std::move(fields));
  }
  return true;
}

}  // namespace tletrack::omm
