// CSV (RFC 4180) and JSON output of rows with fixed keys.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/options.h"

namespace tletrack::cli {

// One field: a number already formatted with its decimals, a text, or empty
// (null in JSON).
struct Cell {
  enum class Kind { empty, number, text } kind = Kind::empty;
  std::string value;

  static Cell Empty() { return {}; }
  static Cell Text(std::string text) { return {Kind::text, std::move(text)}; }
  static Cell Integer(long long value);
  static Cell Fixed(double value, int decimals);  // empty when not finite
};

// JSON as one array of rows, or as JSON Lines (one object per line, no
// array) for output that streams.
enum class JsonLayout { array, lines };

class RecordWriter {
 public:
  RecordWriter(std::FILE* out, Format format, std::vector<std::string> keys,
               JsonLayout layout = JsonLayout::array);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  ~RecordWriter();

  void Row(const std::vector<Cell>& cells);
  // Ends the JSON array; called by the destructor when not called before.
  void Finish();

 private:
  std::FILE* out_;
  Format format_;
  std::vector<std::string> keys_;
  JsonLayout layout_;
  bool first_row_ = true;
  bool finished_ = false;
};

}  // namespace tletrack::cli
