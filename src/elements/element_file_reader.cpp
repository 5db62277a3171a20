#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "elements/omm_forms.h"
#include "elements/omm_record.h"
#include "tletrack.h"

namespace tletrack {

namespace {
constexpr int kLineBuffer = 80;
constexpr std::size_t kMaxRead = 78;  // characters taken from a line per read
constexpr std::size_t kChunk = 1 << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// How far into a file that holds no set a web page's tags are looked for.
constexpr std::size_t kHtmlProbe = 1 << 16;
// Skipped sets beyond this many are summed up in one line.
constexpr std::size_t kSkipLinesShown = 10;

// Lines of a text in memory, read as a text stream reads them: at most 78
// characters at a time, a CR before the line end dropped, as a text-mode
// stream on the original platform would, so that no CR ends up in a name
// or a field. A NUL ends what the line holds.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool Next(char* buffer) {
    if (at_ >= text_.size()) return false;
    std::size_t n = 0;
    while (n < kMaxRead && at_ + n < text_.size()) {
      if (text_[at_ + n++] == '\n') break;
    }
    char scratch[kLineBuffer] = {};
    std::memcpy(scratch, text_.data() + at_, n);
    at_ += n;
    std::size_t length = std::strlen(scratch);
    if (length >= 2 && scratch[length - 2] == '\r' && scratch[length - 1] == '\n') {
      scratch[length - 2] = '\n';
      scratch[--length] = '\0';
    } else if (length >= 1 && scratch[length - 1] == '\r') {
      if (at_ >= text_.size()) {
        scratch[length - 1] = '\0';
      } else if (text_[at_] == '\n') {
        scratch[length - 1] = '\n';
        ++at_;
      }
    }
    std::memcpy(buffer, scratch, kLineBuffer);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool HasAt(const char* line, std::size_t position, char wanted) {
  return std::strlen(line) > position && line[position] == wanted;
}

bool IsElementPair(const char* a, const char* b) {
  return HasAt(a, 0, '1') && HasAt(a, 23, '.') && HasAt(a, 34, '.') && HasAt(b, 0, '2') &&
         HasAt(b, 11, '.') && HasAt(b, 20, '.') && HasAt(b, 37, '.') && HasAt(b, 46, '.') &&
         HasAt(b, 54, '.');
}

// Trailing blanks and newlines go; the first character always stays.
void TrimName(char* name) {
  for (std::size_t i = std::strlen(name); i > 1; --i) {
    if (name[i - 1] != ' ' && name[i - 1] != '\n') break;
    name[i - 1] = '\0';
  }
}

void CopyText(char* destination, const char* source) {
  const std::size_t length = strnlen(source, kLineBuffer - 1);
  std::memcpy(destination, source, length);
  destination[length] = '\0';
}

// Two-line and three-line sets. `limit_sets` stops after that many (the
// probe of an endless input needs one).
int ReadTwoLine(std::string_view text, std::vector<ZvSatelliteData>* out, ElementReadReport* report,
                int limit_sets) {
  LineReader reader(text);
  char current[kLineBuffer] = {};
  char last[kLineBuffer] = {};
  char name[kLineBuffer] = {};
  // Whether `last`, `name` were the line 2 of a stored set, and how many
  // lines came before: a set without a name line of its own is named by its
  // catalogue number rather than by the line before it.
  bool last_in_set = false, name_in_set = false;
  int lines = 0;
  int count = 0;
  while (count < limit_sets && reader.Next(current)) {
    ++lines;
    bool current_in_set = false;
    if (IsElementPair(last, current)) {
      ZvSatelliteData record{};
      if (lines >= 3 && !name_in_set) {
        // The three-line form's optional "0 " before the name.
        CopyText(record.name, std::strncmp(name, "0 ", 2) == 0 ? name + 2 : name);
        TrimName(record.name);
      } else {
        std::snprintf(record.name, sizeof record.name, "%d", CatalogueNumber(last));
      }
      CopyText(record.text[0], last);
      CopyText(record.text[1], current);
      if (report && (!ChecksumHolds(last) || !ChecksumHolds(current))) {
        if (report->checksum_failures++ == 0)
          report->first_checksum_failure = CatalogueNumber(last);
      }
      if (out) out->push_back(record);
      ++count;
      current_in_set = true;
    }
    std::memcpy(name, last, kLineBuffer);
    std::memcpy(last, current, kLineBuffer);
    name_in_set = last_in_set;
    last_in_set = current_in_set;
  }
  return count;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view wanted) {
  const auto it =
      std::search(text.begin(), text.end(), wanted.begin(), wanted.end(),
                  [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return it != text.end();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the start of an input shows any element set at all.
bool ShowsElements(std::string_view text) {
  return text.find(omm::kMarkerKeyword) != std::string_view::npos ||
         ReadTwoLine(text, nullptr, nullptr, 1) > 0;
}

bool CheckBounds(std::string_view text, std::string* reason) {
  if (text.size() > kElementInputLimit) {
    *reason = "larger than 1 GiB, the most an element file may hold";
    return false;
  }
  if (text.size() > kElementSearchLimit && !ShowsElements(text.substr(0, kElementSearchLimit))) {
    *reason = "no element set in its first 1 MiB (not an element file?)";
    return false;
  }
  return true;
}

// The whole stream, stopping at the bounds: an endless one is not read for ever.
bool ReadWhole(std::FILE* file, std::string* text, std::string* reason) {
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  bool probed = false;
  for (;;) {
    const std::size_t n = std::fread(chunk.get(), 1, kChunk, file);
    text->append(chunk.get(), n);
    if (text->size() > kElementInputLimit) {
      *reason = "larger than 1 GiB, the most an element file may hold";
      return false;
    }
    if (!probed && text->size() > kElementSearchLimit) {
      probed = true;
      if (!ShowsElements(std::string_view(*text).substr(0, kElementSearchLimit))) {
        *reason = "no element set in its first 1 MiB (not an element file?)";
        return false;
      }
    }
    if (n < kChunk) break;
  }
  if (std::ferror(file)) {
    *reason = errno != 0 ? std::strerror(errno) : "read error";
    return false;
  }
  return true;
}

std::string_view FirstLine(std::string_view text) {
  const std::size_t end = text.find('\n');
  return end == std::string_view::npos ? text : text.substr(0, end);
}

void FromOmm(const std::vector<omm::Fields>& sets, std::vector<ZvSatelliteData>* out,
             ElementReadReport* report) {
  for (std::size_t i = 0; i < sets.size(); ++i) {
    ZvSatelliteData record{};
    std::string why;
    if (omm::ToRecord(sets[i], &record, &why)) {
      out->push_back(record);
    } else {
      report->skipped.push_back({static_cast<int>(i + 1), why});
    }
  }
}

void ReadText(std::string_view text, std::vector<ZvSatelliteData>* out, ElementReadReport* report) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first == text.size()) {
    report->form = ElementForm::none;
    report->hint = text.empty() ? "the file is empty" : "the file holds only blank lines";
    return;
  }
  const std::string_view body = text.substr(first);
  const std::size_t before = out->size();
  std::vector<omm::Fields> sets;
  std::string error;
  bool omm_read = false;
  const char c = body[0];
  if (c == '[' || c == '{') {
    omm_read = omm::ReadJson(body, &sets, &error);
    if (omm_read) report->form = ElementForm::omm_json;
  } else if (c == '<') {
    omm_read = omm::ReadXml(body, &sets, &error);
    if (omm_read) report->form = ElementForm::omm_xml;
  } else if (omm::IsCsvHeader(FirstLine(body))) {
    omm_read = omm::ReadCsv(body, &sets, &error);
    if (omm_read) report->form = ElementForm::omm_csv;
  }
  if (omm_read) {
    FromOmm(sets, out, report);
  } else {
    // Two-line sets, or a name line that only looked like something else.
    ElementReadReport two_line;
    ReadTwoLine(text, out, &two_line, INT32_MAX);
    if (out->size() > before || error.empty()) {
      two_line.form = ElementForm::two_line;
      *report = two_line;
    } else {
      report->hint = error;
    }
  }
  if (out->size() == before && report->skipped.empty()) {
    const std::string_view start = body.substr(0, kHtmlProbe);
    if (ContainsIgnoringCase(start, "<html") || ContainsIgnoringCase(start, "<!doctype html")) {
      report->hint = "it looks like an HTML page (a saved error page?), not element sets";
    }
  }
}
}  // namespace

const char* ElementFormName(ElementForm form) {
  switch (form) {
    case ElementForm::two_line: return "two-line";
    case ElementForm::omm_csv: return "OMM CSV";
    case ElementForm::omm_json: return "OMM JSON";
    case ElementForm::omm_xml: return "OMM XML";
    case ElementForm::none: break;
  }
  return "none";
}

bool ShowsElementSets(const char* data, std::size_t size) {
  return ShowsElements(std::string_view(data, std::min(size, kElementSearchLimit)));
}

bool ReadElementText(const char* data, std::size_t size, std::vector<ZvSatelliteData>* SatStat,
                     ElementReadReport* report, std::string* reason) {
  const std::string_view text(data, size);
  if (!CheckBounds(text, reason)) return false;
  *report = {};
  ReadText(text, SatStat, report);
  return true;
}

bool ReadElementStream(std::FILE* kepfile, std::vector<ZvSatelliteData>* SatStat,
                       ElementReadReport* report, std::string* reason) {
  std::string text;
  errno = 0;
  if (!ReadWhole(kepfile, &text, reason)) return false;
  *report = {};
  ReadText(text, SatStat, report);
  return true;
}

int BulkKepReader(std::FILE* kepfile, std::vector<ZvSatelliteData>* SatStat) {
  const std::size_t before = SatStat->size();
  ElementReadReport report;
  std::string reason;
  if (!ReadElementStream(kepfile, SatStat, &report, &reason)) return -1;
  return static_cast<int>(SatStat->size() - before);
}

bool LoadElementFile(const std::string& path, std::vector<ZvSatelliteData>* SatStat,
                     ElementReadReport* report, std::string* reason) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                             &std::fclose);
  if (!file) {
    *reason = std::strerror(errno);
    return false;
  }
  // The sets go straight into the caller's array, so that each is held once
  // (a failed read appends none).
  if (!ReadElementStream(file.get(), SatStat, report, reason)) return false;
  return true;
}

bool LoadElementFile(const std::string& path, std::vector<ZvSatelliteData>* SatStat,
                     std::string* reason) {
  ElementReadReport report;
  return LoadElementFile(path, SatStat, &report, reason);
}

std::vector<std::string> ElementWarnings(const ElementReadReport& report,
                                         const std::string& source) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < report.skipped.size() && i < kSkipLinesShown; ++i) {
    lines.push_back("skipped element set " + std::to_string(report.skipped[i].set) + " in " +
                    source + ": " + report.skipped[i].why);
  }
  if (report.skipped.size() > kSkipLinesShown) {
    lines.push_back("skipped " + std::to_string(report.skipped.size() - kSkipLinesShown) +
                    " more element sets in " + source);
  }
  if (report.checksum_failures > 0) {
    lines.push_back(std::to_string(report.checksum_failures) +
                    (report.checksum_failures == 1 ? " element set in " : " element sets in ") +
                    source + (report.checksum_failures == 1 ? " fails its" : " fail their") +
                    " checksum (first: " + std::to_string(report.first_checksum_failure) + ")");
  }
  return lines;
}

int KepReader(std::FILE* kepfile, ZvSatelliteData* SatStat) {
  std::rewind(kepfile);
  // Sets of the OMM forms are found among all the file's records.
  int c = std::fgetc(kepfile);
  while (c != EOF && IsBlank(static_cast<char>(c))) c = std::fgetc(kepfile);
  std::string first_line;
  while (c != EOF && c != '\n' && first_line.size() < (1u << 16)) {
    first_line += static_cast<char>(c);
    c = std::fgetc(kepfile);
  }
  const bool omm = !first_line.empty() &&
                   (first_line[0] == '[' || first_line[0] == '{' || first_line[0] == '<' ||
                    first_line.rfind(kByteOrderMark, 0) == 0 || omm::IsCsvHeader(first_line));
  std::rewind(kepfile);
  if (omm) {
    std::vector<ZvSatelliteData> records;
    ElementReadReport report;
    std::string reason;
    if (ReadElementStream(kepfile, &records, &report, &reason) &&
        report.form != ElementForm::two_line) {
      for (const ZvSatelliteData& record : records) {
        if (record.sat_id == SatStat->sat_id) {
          *SatStat = record;
          return 0;
        }
      }
      return 1;
    }
    std::rewind(kepfile);
  }
  // The two-line search, line by line as it always was.
  std::string text;
  std::string reason;
  errno = 0;
  if (!ReadWhole(kepfile, &text, &reason)) text.clear();
  LineReader reader(text);
  int result = 1;
  while (reader.Next(SatStat->text[0])) {
    if (CatalogueNumber(SatStat->text[0]) == SatStat->sat_id) {
      reader.Next(SatStat->text[1]);
      result = 0;
      break;
    }
    CopyText(SatStat->name, SatStat->text[0]);
  }
  TrimName(SatStat->name);
  return result;
}

}  // namespace tletrack
