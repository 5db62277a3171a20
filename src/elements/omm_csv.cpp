// OMM CSV: RFC 4180 records (quoted fields may hold commas, doubled quotes
// and line ends), CR LF or LF, the first record naming the keywords.
#include <cstddef>

#include "elements/omm_forms.h"

namespace tletrack::omm {

namespace {
// A header line's text as the records' input.
class TextInput {
 public:
  explicit TextInput(std::string_view text) : text_(text) {}
  int Get() { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : -1; }
  int Peek() const { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The next record; false at the end of the input.
template <typename Input>
bool NextRecord(Input* input, std::vector<std::string>* fields, bool* unterminated) {
  fields->clear();
  if (input->Peek() < 0) return false;
  std::string field;
  bool quoted = false;
  bool was_quoted = false;
  for (int c = input->Get(); c >= 0; c = input->Get()) {
    if (quoted) {
      if (c == '"') {
        if (input->Peek() == '"') {
          field += '"';
          input->Get();
        } else {
          quoted = false;
        }
      } else {
        field += static_cast<char>(c);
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
    } else if (c == '\r' && input->Peek() == '\n') {
      continue;  // the CR of CR LF
    } else {
      field += static_cast<char>(c);
    }
  }
  *unterminated = quoted;
  fields->push_back(std::move(field));
  return true;
}

bool IsEmptyRecord(const std::vector<std::string>& fields) {
  return fields.size() == 1 && fields[0].find_first_not_of(" \t\r") == std::string::npos;
}
}  // namespace

bool IsCsvHeader(std::string_view line) {
  if (line.find(',') == std::string_view::npos) return false;
  TextInput input(line);
  std::vector<std::string> fields;
  bool unterminated = false;
  NextRecord(&input, &fields, &unterminated);
  bool mean_motion = false, epoch = false;
  for (std::string& f : fields) {
    while (!f.empty() && (f.back() == ' ' || f.back() == '\r')) f.pop_back();
    while (!f.empty() && f.front() == ' ') f.erase(0, 1);
    mean_motion = mean_motion || f == kMarkerKeyword;
    epoch = epoch || f == "EPOCH";
  }
  return mean_motion && epoch;
}

bool ReadCsv(ElementInput* input, const SetSink& sink, std::string* error) {
  std::vector<std::string> header;
  bool unterminated = false;
  do {
    if (!NextRecord(input, &header, &unterminated)) {
      *error = "no header line";
      return false;
    }
  } while (IsEmptyRecord(header));
  for (std::string& keyword : header) {
    while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
    while (!keyword.empty() && keyword.front() == ' ') keyword.erase(0, 1);
  }
  std::vector<std::string> row;
  while (NextRecord(input, &row, &unterminated)) {
    if (IsEmptyRecord(row)) continue;
    Fields fields;
    // A short row lacks its last keywords, which the set then misses.
    for (std::size_t i = 0; i < header.size() && i < row.size(); ++i) {
      fields.emplace_back(header[i], std::move(row[i]));
    }
    sink(std::move(fields));
  }
  return true;
}

}  // namespace tletrack::omm
