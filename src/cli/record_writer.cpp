#include "cli/record_writer.h"

#include <cmath>

namespace tletrack::cli {

namespace {
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + '"';
}
}  // namespace

Cell Cell::Integer(long long value) { return {Kind::number, std::to_string(value)}; }

Cell Cell::Fixed(double value, int decimals) {
  if (!std::isfinite(value)) return Empty();
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // "-0.000" says nothing that "0.000" does not.
  std::string result = text;
  if (result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos) result.erase(0, 1);
  return {Kind::number, result};
}

RecordWriter::RecordWriter(std::FILE* out, Format format, std::vector<std::string> keys,
                           JsonLayout layout)
    : out_(out), format_(format), keys_(std::move(keys)), layout_(layout) {
  if (format_ == Format::json) {
    if (layout_ == JsonLayout::array) std::fputs("[", out_);
    return;
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    std::fprintf(out_, "%s%s", i ? "," : "", CsvField(keys_[i]).c_str());
  }
  std::fputs("\n", out_);
}

RecordWriter::~RecordWriter() { Finish(); }

void RecordWriter::Row(const std::vector<Cell>& cells) {
  if (format_ == Format::json) {
    if (layout_ == JsonLayout::lines) {
      std::fputs("{", out_);
    } else {
      std::fputs(first_row_ ? "\n  {" : ",\n  {", out_);
    }
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      const Cell cell = i < cells.size() ? cells[i] : Cell::Empty();
      std::string value = cell.kind == Cell::Kind::empty    ? "null"
                          : cell.kind == Cell::Kind::number ? cell.value
                                                            : JsonString(cell.value);
      std::fprintf(out_, "%s%s: %s", i ? ", " : "", JsonString(keys_[i]).c_str(), value.c_str());
    }
    std::fputs(layout_ == JsonLayout::lines ? "}\n" : "}", out_);
  } else {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      const std::string value = i < cells.size() ? cells[i].value : std::string();
      std::fprintf(out_, "%s%s", i ? "," : "", CsvField(value).c_str());
    }
    std::fputs("\n", out_);
  }
  first_row_ = false;
}

void RecordWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  if (format_ == Format::json && layout_ == JsonLayout::array) {
    std::fputs(first_row_ ? "]\n" : "\n]\n", out_);
  }
  std::fflush(out_);
}

}  // namespace tletrack::cli
