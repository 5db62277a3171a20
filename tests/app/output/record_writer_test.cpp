#include "output/record_writer.h"

#include "options/time_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace tletrack::cli {
namespace {

// What the writer printed, read back from a temporary stream.
class Captured {
 public:
  Captured() : file_(std::tmpfile()) {}
  ~Captured() { std::fclose(file_); }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;
  std::FILE* get() const { return file_; }
  std::string Text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* file_;
};

// The number text the program has always written: printf, then no sign on
// a zero.
std::string PrintfFixed(double value, int decimals) {
  std::vector<char> text(512);
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  std::string result = text.data();
  if (result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos) result.erase(0, 1);
  return result;
}

std::string Fixed(double value, int decimals) {
  std::string text;
  AppendFixed(&text, value, decimals);
  return text;
}

TEST(RecordWriter, WritesFixedDecimalsExactlyAsPrintfDoes) {
  // Ties that round to even, values just beside them, zeros of both signs,
  // the extremes of the type.
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
  constexpr double kSmallest = std::numeric_limits<double>::min();
  const double special[] = {
      0.0,       -0.0,           0.5,          1.5,          2.5,      -2.5,  0.125,
      0.375,     -0.125,         1e-7,         -4e-7,        -5e-7,    -6e-7, 0.0049999,
      1e22,      1e23,           9.5e15,       2e300,        -1.7e308, kMax,  kTiniest,
      kSmallest, 123456.1234565, 2328.9697515, -0.0000000004};
  for (const double value : special) {
    for (const int decimals : {0, 1, 2, 6, 9}) {
      EXPECT_EQ(Fixed(value, decimals), PrintfFixed(value, decimals)) << value << " " << decimals;
    }
  }
  // Random values over every scale the program writes, as raw doubles and
  // as decimal numbers cut to a few places (where ties are close by).
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> exponent(-12.0, 12.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const int decimals = static_cast<int>(random() % 10);
    double value = unit(random) * std::pow(10.0, exponent(random));
    if (i % 2 == 0) value = std::round(value * 1e4) / 1e4 + 0.00005 * ((i % 4) - 1);
    ASSERT_EQ(Fixed(value, decimals), PrintfFixed(value, decimals)) << value << " " << decimals;
  }
}

TEST(RecordWriter, CsvQuotesWhereNeededAndLeavesNonFiniteNumbersEmpty) {
  Captured out;
  {
    RecordWriter writer(out.get(), Format::csv, {"id", "name", "x", "time"});
    writer.Row({Cell::Integer(-2), Cell::Text("A, \"B\""), Cell::Fixed(NAN, 3), Cell::Time(0)});
    writer.Row(
        {Cell::Integer(7), Cell::Text("plain"), Cell::Fixed(-0.0004, 3), Cell::TimeMillis(1.5)});
    EXPECT_EQ(writer.Finish(), 0);
  }
  EXPECT_EQ(out.Text(),
            "id,name,x,time\n"
            "-2,\"A, \"\"B\"\"\",,1970-01-01T00:00:00Z\n"
            "7,plain,0.000,1970-01-01T00:00:01.500Z\n");
}

TEST(RecordWriter, JsonRowsFromSeparateChunksMakeOneArray) {
  for (const int rows : {0, 1, 3}) {
    Captured out;
    RecordWriter writer(out.get(), Format::json, {"id", "t", "v"});
    std::string chunk;
    for (int i = 0; i < rows; ++i) {
      writer.FormatRow(&chunk, {Cell::Integer(i), Cell::Time(86400), Cell::Empty()});
      // Every other row goes out in a chunk of its own.
      if (i % 2 == 0) {
        writer.Put(chunk);
        chunk.clear();
      }
    }
    writer.Put(chunk);
    ASSERT_EQ(writer.Finish(), 0);
    std::string expected = "[";
    for (int i = 0; i < rows; ++i) {
      expected += std::string(i ? "," : "") + "\n  {\"id\": " + std::to_string(i) +
                  ", \"t\": \"1970-01-02T00:00:00Z\", \"v\": null}";
    }
    expected += rows ? "\n]\n" : "]\n";
    EXPECT_EQ(out.Text(), expected) << rows;
  }
}

TEST(RecordWriter, RowsOfAnyLengthAndSharedTimeTextsWriteAsTheirOwnCells) {
  // A short name and one far longer than a row formatted on the stack, each
  // with a quote to escape; a time written once stands for its Time cell, an
  // empty one for none.
  const std::string written = IsoTimeMillis(1.5);
  for (const std::size_t length : {5, 4000}) {
    const std::string name = std::string(length, 'x') + "\"";
    for (const Format format : {Format::csv, Format::json}) {
      Captured out;
      {
        RecordWriter writer(out.get(), format, {"name", "t", "v"});
        writer.Row({Cell::Text(name), Cell::TimeText(written), Cell::Fixed(-2.5, 9)});
        writer.Row({Cell::Text(name), Cell::TimeText(""), Cell::Fixed(1.25, 6)});
        ASSERT_EQ(writer.Finish(), 0);
      }
      const std::string x(length, 'x');
      const std::string expected = format == Format::csv
                                       ? "name,t,v\n\"" + x + "\"\"\"," + written +
                                             ",-2.500000000\n\"" + x + "\"\"\",,1.250000\n"
                                       : "[\n  {\"name\": \"" + x + "\\\"\", \"t\": \"" + written +
                                             "\", \"v\": -2.500000000},\n  {\"name\": \"" + x +
                                             "\\\"\", \"t\": null, \"v\": 1.250000}\n]\n";
      EXPECT_EQ(out.Text(), expected) << length;
    }
  }
}

TEST(RecordWriter, ARowFromALeadFormattedOnceIsTheRowOfAllItsCells) {
  const Cell a = Cell::Integer(25544), b = Cell::Text("ISS, \"ZARYA\""), c = Cell::Time(86400),
             d = Cell::Fixed(-0.5, 6), e = Cell::Empty();
  for (const Format format : {Format::csv, Format::json}) {
    Captured out;
    RecordWriter writer(out.get(), format, {"id", "name", "t", "x", "v"});
    std::string whole;
    writer.FormatRow(&whole, {a, b, c, d, e});
    // Every split, from a lead of no cells to one of all of them.
    const RecordWriter::RowLead leads[] = {
        writer.FormatLead({}),           writer.FormatLead({a}),
        writer.FormatLead({a, b}),       writer.FormatLead({a, b, c}),
        writer.FormatLead({a, b, c, d}), writer.FormatLead({a, b, c, d, e})};
    std::string rows[6];
    writer.FormatRow(&rows[0], leads[0], {a, b, c, d, e});
    writer.FormatRow(&rows[1], leads[1], {b, c, d, e});
    writer.FormatRow(&rows[2], leads[2], {c, d, e});
    writer.FormatRow(&rows[3], leads[3], {d, e});
    writer.FormatRow(&rows[4], leads[4], {e});
    writer.FormatRow(&rows[5], leads[5], {});
    for (const std::string& row : rows) EXPECT_EQ(row, whole) << &row - rows;
  }
}

TEST(RecordWriter, JsonReplacesEachIllFormedPartOfANameWithOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string name, json;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},                                    // two bytes
      {"\xE2\x82\xAC\xF0\x9F\x9B\xB0", "\xE2\x82\xAC\xF0\x9F\x9B\xB0"},  // three and four
      {"\xEF\xBF\xBD", r},                                               // the replacement itself
      {"a\xFF"
       "b",
       "a" + r + "b"},                      // a byte no sequence starts with
      {"\x80\xBF", r + r},                  // lone continuations
      {"\xC0\xAF", r + r},                  // an overlong slash
      {"\xE0\x80\xAF", r + r + r},          // an overlong in three bytes
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\xE2\x82", r},                      // cut off at the end
      {"\xE2\x82x", r + "x"},               // cut off before a letter
      {"\xF0\x9F\x9B", r},                  // a four-byte start, cut off
      {"tab\there \"q\" \\", "tab\\u0009here \\\"q\\\" \\\\"},
  };
  for (const Case& c : cases) {
    Captured out;
    {
      RecordWriter writer(out.get(), Format::json, {"name"});
      writer.Row({Cell::Text(c.name)});
    }
    EXPECT_EQ(out.Text(), "[\n  {\"name\": \"" + c.json + "\"}\n]\n") << c.name;
    Captured csv;
    {
      RecordWriter writer(csv.get(), Format::csv, {"name"});
      writer.Row({Cell::Text(c.name)});
    }
    // CSV keeps the bytes (quoting aside).
    if (c.name.find('"') == std::string::npos) {
      EXPECT_EQ(csv.Text(), "name\n" + c.name + "\n");
    }
  }
}

TEST(RecordWriter, AFailedWriteIsReportedWithItsReasonAndLaterOutputIsDropped) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  {
    RecordWriter writer(full, Format::csv, {"id"});
    for (int i = 0; i < 100000 && !writer.failed(); ++i) writer.Row({Cell::Integer(i)});
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(writer.Finish(), ENOSPC);
  }
  std::fclose(full);
}

}  // namespace
}  // namespace tletrack::cli
