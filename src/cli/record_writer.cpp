#include "cli/record_writer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cli/time_text.h"

namespace tletrack::cli {

namespace {
// Rows gather in the buffer until it holds this much, then go out at once.
constexpr std::size_t kWriteBlock = 1 << 16;

bool NeedsQuotes(std::string_view text) {
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

void AppendCsvField(std::string* out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out->append(text);
    return;
  }
  out->push_back('"');
  for (char c : text) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes
// there are not one; then `*bad` is the length of its longest valid start
// (at least 1), which one replacement character stands for.
std::size_t Utf8Sequence(std::string_view text, std::size_t i, std::size_t* bad) {
  const auto byte = [&](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
  };
  const unsigned lead = byte(i);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xbf;  // range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing beyond U+10FFFF
  } else {
    *bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned c = byte(i + k);
    const bool fits = k == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xbf;
    if (!fits) {
      *bad = k;
      return 0;
    }
  }
  return length;
}

// JSON text must be UTF-8: bytes that are not become U+FFFD.
void AppendJsonString(std::string* out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t bad = 0;
      const std::size_t length = Utf8Sequence(text, i, &bad);
      if (length == 0) {
        out->append("\xEF\xBF\xBD");
        i += bad;
      } else {
        out->append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    ++i;
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
      out->append(escape, sizeof escape);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

// The cell's characters as CSV and JSON share them; false when it has none
// (empty, a number that is not finite, a time that cannot be written).
bool CellValue(const Cell& cell, char* scratch, std::size_t size, std::string_view* value) {
  switch (cell.kind) {
    case Cell::Kind::empty:
      return false;
    case Cell::Kind::text:
      *value = cell.text;
      return true;
    case Cell::Kind::integer: {
      const auto result = std::to_chars(scratch, scratch + size, cell.integer);
      *value = std::string_view(scratch, static_cast<std::size_t>(result.ptr - scratch));
      return true;
    }
    case Cell::Kind::time: {
      const std::size_t length = WriteIsoTime(cell.integer, scratch);
      *value = std::string_view(scratch, length);
      return length != 0;
    }
    case Cell::Kind::time_millis: {
      const std::size_t length = WriteIsoTimeMillis(cell.number, scratch);
      *value = std::string_view(scratch, length);
      return length != 0;
    }
    case Cell::Kind::fixed:
      break;
  }
  return false;
}
}  // namespace

namespace {
__extension__ typedef unsigned __int128 Wide;  // m * 10^9 needs 83 bits
constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kFastDecimals = 9;
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "%.*f" of the exact binary value, rounded half to even as printf rounds
// it, in integer arithmetic; false when value * 10^decimals does not fit 63
// bits (or is not finite), which the general path then writes.
bool AppendFixedFast(std::string* out, double value, int decimals) {
  if (decimals < 0 || decimals > kFastDecimals) return false;
  const std::uint64_t scale = kPowersOfTen[decimals];
  if (!(std::fabs(value) < 9.0e18 / static_cast<double>(scale))) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int exponent_field = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (exponent_field != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = exponent_field - 1075;
  }
  // value * 10^decimals = mantissa * scale * 2^exponent, exactly.
  const Wide scaled = static_cast<Wide>(mantissa) * scale;
  std::uint64_t units = 0;
  if (exponent >= 0) {
    units = static_cast<std::uint64_t>(scaled << exponent);
  } else if (-exponent < 128) {
    const int shift = -exponent;
    units = static_cast<std::uint64_t>(scaled >> shift);
    const Wide rest = scaled & ((static_cast<Wide>(1) << shift) - 1);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (rest > half || (rest == half && (units & 1) != 0)) ++units;
  }
  // Written backwards from the end: decimals, point, whole digits, sign.
  char text[32];
  char* p = text + sizeof text;
  const bool nonzero = units != 0;
  int left = decimals;
  for (; left >= 2; left -= 2) {
    const char* pair = kDigitPairs + 2 * (units % 100);
    *--p = pair[1];
    *--p = pair[0];
    units /= 100;
  }
  if (left == 1) {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  if (decimals > 0) *--p = '.';
  while (units >= 10) {
    const char* pair = kDigitPairs + 2 * (units % 100);
    *--p = pair[1];
    *--p = pair[0];
    units /= 100;
  }
  // The leading digit: a lone one, or none left after a pair.
  if (units != 0 || p == text + sizeof text || *p == '.') *--p = static_cast<char>('0' + units);
  // A value that rounds to zero is written without its sign.
  if (negative && nonzero) *--p = '-';
  out->append(p, static_cast<std::size_t>(text + sizeof text - p));
  return true;
}
}  // namespace

void AppendFixed(std::string* out, double value, int decimals) {
  if (AppendFixedFast(out, value, decimals)) return;
  // Room for every digit of the largest double and the decimals asked for.
  char text[std::numeric_limits<double>::max_exponent10 + 64];
  const int places = decimals < 0 ? 0 : decimals > 40 ? 40 : decimals;
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
  const char* first = text;
  // "-0.000" says nothing that "0.000" does not.
  if (*first == '-') {
    bool zero = true;
    for (const char* p = first + 1; p < result.ptr && zero; ++p) zero = *p == '0' || *p == '.';
    if (zero) ++first;
  }
  out->append(first, static_cast<std::size_t>(result.ptr - first));
}

RecordWriter::RecordWriter(std::FILE* out, Format format, std::vector<std::string> keys,
                           JsonLayout layout)
    : out_(out), format_(format), layout_(layout) {
  buffer_.reserve(2 * kWriteBlock);
  if (format_ == Format::text) return;
  if (format_ == Format::json) {
    for (const std::string& key : keys) {
      std::string quoted;
      AppendJsonString(&quoted, key);
      keys_.push_back(quoted + ": ");
    }
    if (layout_ == JsonLayout::array) buffer_ += "[";
    return;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) buffer_ += ',';
    AppendCsvField(&buffer_, keys[i]);
  }
  buffer_ += '\n';
  keys_ = std::move(keys);
}

RecordWriter::~RecordWriter() { Finish(); }

void RecordWriter::FormatCells(std::string* chunk, const Cell* cells, std::size_t count) const {
  char scratch[kIsoTimeSize];
  const bool json = format_ == Format::json;
  // Every JSON row begins with its separator; Put drops the document's first.
  const bool lines = layout_ == JsonLayout::lines;
  if (json) chunk->append(lines ? "{" : ",\n  {");
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const Cell cell = i < count ? cells[i] : Cell::Empty();
    if (json) {
      if (i) chunk->append(", ");
      chunk->append(keys_[i]);
    } else if (i) {
      chunk->push_back(',');
    }
    if (cell.kind == Cell::Kind::fixed) {
      if (std::isfinite(cell.number)) {
        AppendFixed(chunk, cell.number, cell.decimals);
      } else if (json) {
        chunk->append("null");
      }
      continue;
    }
    std::string_view value;
    if (!CellValue(cell, scratch, sizeof scratch, &value)) {
      if (json) chunk->append("null");
    } else if (cell.kind == Cell::Kind::text) {
      json ? AppendJsonString(chunk, value) : AppendCsvField(chunk, value);
    } else if (json && cell.kind != Cell::Kind::integer) {
      chunk->push_back('"');  // a time: a string without characters to escape
      chunk->append(value);
      chunk->push_back('"');
    } else {
      chunk->append(value);
    }
  }
  chunk->append(json ? (lines ? "}\n" : "}") : "\n");
}

void RecordWriter::FormatRow(std::string* chunk, std::initializer_list<Cell> cells) const {
  FormatCells(chunk, cells.begin(), cells.size());
}

void RecordWriter::FormatRow(std::string* chunk, const std::vector<Cell>& cells) const {
  FormatCells(chunk, cells.data(), cells.size());
}

void RecordWriter::Put(std::string_view chunk) {
  if (chunk.empty() || error_ != 0) return;
  if (format_ == Format::json && layout_ == JsonLayout::array && !any_row_) {
    chunk.remove_prefix(1);  // the first row's comma
  }
  any_row_ = true;
  buffer_.append(chunk);
  if (buffer_.size() >= kWriteBlock) WriteOut();
}

void RecordWriter::Row(std::initializer_list<Cell> cells) {
  row_.clear();
  FormatRow(&row_, cells);
  Put(row_);
}

void RecordWriter::Row(const std::vector<Cell>& cells) {
  row_.clear();
  FormatRow(&row_, cells);
  Put(row_);
}

void RecordWriter::WriteOut() {
  if (error_ == 0 && !buffer_.empty()) {
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
      error_ = errno != 0 ? errno : EIO;
    }
  }
  buffer_.clear();
}

int RecordWriter::Flush() {
  WriteOut();
  errno = 0;
  if (error_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_))) {
    error_ = errno != 0 ? errno : EIO;
  }
  return error_;
}

int RecordWriter::Finish() {
  if (finished_) return error_;
  finished_ = true;
  if (format_ == Format::json && layout_ == JsonLayout::array) {
    buffer_ += any_row_ ? "\n]\n" : "]\n";
  }
  WriteOut();
  errno = 0;
  if (error_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_)))
    error_ = errno != 0 ? errno : EIO;
  return error_;
}

}  // namespace tletrack::cli
