#include <cerrno>
#include <cstring>
#include <memory>

#include "tletrack.h"

namespace tletrack {

namespace {
constexpr int kLineBuffer = 80;
constexpr int kMaxRead = 78;  // characters taken from a line per read

// One read of at most 78 characters. A CR before the line end is dropped,
// as a text-mode stream on the original platform would, so that no CR ends
// up in a name or a field. False at end of file.
bool ReadLine(std::FILE* file, char* buffer) {
  char scratch[kLineBuffer];
  if (std::fgets(scratch, kMaxRead + 1, file) == nullptr) return false;
  std::size_t length = std::strlen(scratch);
  if (length >= 2 && scratch[length - 2] == '\r' && scratch[length - 1] == '\n') {
    scratch[length - 2] = '\n';
    scratch[--length] = '\0';
  } else if (length >= 1 && scratch[length - 1] == '\r') {
    const int next = std::fgetc(file);
    if (next == '\n' || next == EOF) {
      scratch[length - 1] = next == '\n' ? '\n' : '\0';
    } else {
      std::ungetc(next, file);
    }
  }
  std::memcpy(buffer, scratch, kLineBuffer);
  return true;
}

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
}  // namespace

int BulkKepReader(std::FILE* kepfile, std::vector<ZvSatelliteData>* SatStat) {
  char current[kLineBuffer] = {};
  char last[kLineBuffer] = {};
  char name[kLineBuffer] = {};
  int count = 0;
  while (ReadLine(kepfile, current)) {
    if (IsElementPair(last, current)) {
      ZvSatelliteData record{};
      CopyText(record.name, name);
      CopyText(record.text[0], last);
      CopyText(record.text[1], current);
      TrimName(record.name);
      SatStat->push_back(record);
      ++count;
    }
    std::memcpy(name, last, kLineBuffer);
    std::memcpy(last, current, kLineBuffer);
  }
  if (std::ferror(kepfile)) return -1;
  return count;
}

bool LoadElementFile(const std::string& path, std::vector<ZvSatelliteData>* SatStat,
                     std::string* reason) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                            &std::fclose);
  if (!file) {
    *reason = std::strerror(errno);
    return false;
  }
  // The sets go straight into the caller's array, so that each is held once;
  // a failed read takes them out again.
  const std::size_t kept = SatStat->size();
  errno = 0;
  if (BulkKepReader(file.get(), SatStat) < 0) {
    *reason = errno != 0 ? std::strerror(errno) : "read error";
    SatStat->resize(kept);
    return false;
  }
  return true;
}

int KepReader(std::FILE* kepfile, ZvSatelliteData* SatStat) {
  std::rewind(kepfile);
  int result = 1;
  while (ReadLine(kepfile, SatStat->text[0])) {
    if (CatalogueNumber(SatStat->text[0]) == SatStat->sat_id) {
      ReadLine(kepfile, SatStat->text[1]);
      result = 0;
      break;
    }
    CopyText(SatStat->name, SatStat->text[0]);
  }
  TrimName(SatStat->name);
  return result;
}

}  // namespace tletrack
