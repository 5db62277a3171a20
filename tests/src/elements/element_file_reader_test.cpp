/*
 * Checks how two-line element sets are cut out of a text stream, before any number in them is
 * converted. The bulk reader collects every set it recognises, the search reader fills one record
 * for a wanted catalogue number, and the file loader adds opening a path and reporting the reason
 * of a failure. Contents are mostly built from two fixed sets, one near-earth and one deep-space,
 * so that each test changes a single detail. Much of what is pinned down is the treatment of the
 * name line and of line ends, since a set is recognised by its neighbouring lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_file.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::TempFile;
using testing_support::TextStream;

const std::string kLine1 = "1 88888U          80275.98708465  .00073094  13844-3  66816-4 0    8";
const std::string kLine2 = "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518  105";
const std::string kDeepLine1 = "1 11801U          80230.29629788  .01431103  00000-0  14311-1";
const std::string kDeepLine2 = "2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848";

// The stream lasts only for this call; the records stay usable because they hold their text in
// arrays of their own. The return value goes out through `count`, so that a test can compare it
// with the size of the vector.
std::vector<ZvSatelliteData> ReadAll(const std::string& contents, int* count = nullptr) {
  TextStream stream(contents);
  std::vector<ZvSatelliteData> records;
  const int n = BulkKepReader(stream.get(), &records);
  if (count) *count = n;
  return records;
}

TEST(BulkKepReader, GivesEachSetItsNameLineWithoutTrailingBlanks) {
  int count = 0;
  const auto records = ReadAll("SAT ONE   \n" + kLine1 + "\n" + kLine2 + "\nSAT TWO\n" +
                                   kDeepLine1 + "\n" + kDeepLine2 + "\n",
                               &count);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[0].name, "SAT ONE");
  // The element lines keep their newline, whereas the name loses both its newline and the blanks
  // before it.
  EXPECT_EQ(std::string(records[0].text[0]), kLine1 + "\n");
  EXPECT_EQ(std::string(records[0].text[1]), kLine2 + "\n");
  EXPECT_STREQ(records[1].name, "SAT TWO");
  EXPECT_EQ(std::string(records[1].text[1]), kDeepLine2 + "\n");
  EXPECT_EQ(records[0].sat_id, 0) << "the reader interprets no number";
}

// The previous set's line 2 as the name was a fault: such sets are named by
// their catalogue numbers, while a real name line keeps its place.
TEST(BulkKepReader, WithoutNameLinesEachSetIsNamedByItsCatalogueNumber) {
  const auto records =
      ReadAll(kLine1 + "\n" + kLine2 + "\n" + kDeepLine1 + "\n" + kDeepLine2 + "\nNAMED\n" +
              kLine1 + "\n" + kLine2 + "\n" + kDeepLine1 + "\n" + kDeepLine2 + "\n");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_STREQ(records[0].name, "88888");
  EXPECT_STREQ(records[1].name, "11801");
  EXPECT_STREQ(records[2].name, "NAMED");
  EXPECT_STREQ(records[3].name, "11801");
}

TEST(BulkKepReader, ANameLineBeginningWithZeroBlankLosesThatPrefix) {
  // The second name is a zero followed at once by the newline. Without the blank there is no
  // prefix to remove, and the set would otherwise end up without a name.
  const auto records = ReadAll("0 ISS (ZARYA)\n" + kLine1 + "\n" + kLine2 + "\n0\n" + kDeepLine1 +
                               "\n" + kDeepLine2 + "\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[0].name, "ISS (ZARYA)");
  EXPECT_STREQ(records[1].name, "0") << "only the prefix with its blank goes";
}

TEST(BulkKepReader, AnEmptyNameLineStaysALoneNewline) {
  const auto records = ReadAll("\n" + kLine1 + "\n" + kLine2 + "\n");
  ASSERT_EQ(records.size(), 1u);
  // This is the one name here that keeps its newline, so code that prints names has to expect it.
  EXPECT_STREQ(records[0].name, "\n");
}

TEST(BulkKepReader, SkipsPairsMissingARequiredDecimalPoint) {
  struct Case {
    int line;      // 1 or 2
    int position;  // 0-based
  };
  const Case cases[] = {{1, 23}, {1, 34}, {2, 11}, {2, 20}, {2, 37}, {2, 46}, {2, 54}};
  for (const Case& c : cases) {
    // Fresh copies in each round make sure that exactly one point is missing, so every position is
    // shown to be required by itself.
    std::string a = kLine1, b = kLine2;
    (c.line == 1 ? a : b)[c.position] = '0';
    EXPECT_TRUE(ReadAll("NAME\n" + a + "\n" + b + "\n").empty())
        << "line " << c.line << " position " << c.position;
  }
  // The points are all in place here; the leading 2 is checked as well.
  std::string wrong_start = kLine2;
  wrong_start[0] = '3';
  EXPECT_TRUE(ReadAll("NAME\n" + kLine1 + "\n" + wrong_start + "\n").empty());
}

TEST(BulkKepReader, HandsBackOneRecordPerSetInFileOrderForMany) {
  std::string contents;
  for (int i = 0; i < 120; ++i)
    contents += "SAT " + std::to_string(i) + "\n" + kLine1 + "\n" + kLine2 + "\n";
  int count = 0;
  const auto records = ReadAll(contents, &count);
  ASSERT_EQ(count, 120);
  ASSERT_EQ(records.size(), 120u);
  // A name from the middle and the last one are compared, so a set dropped or doubled on the way
  // would show as a shifted number even if the count came out right.
  EXPECT_STREQ(records[45].name, "SAT 45");
  EXPECT_STREQ(records[119].name, "SAT 119");
}

TEST(BulkKepReader, SplitsLinesLongerThan78Characters) {
  // The remainder of an over-long line is read as the next line: here it
  // becomes the set's name.
  const std::string long_line = std::string(78, 'A') + "TAIL";
  const auto records = ReadAll(long_line + "\n" + kLine1 + "\n" + kLine2 + "\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].name, "TAIL");

  // A line 1 longer than 78 characters loses its tail to the next read,
  // which then stands between line 1 and line 2: no set.
  EXPECT_TRUE(ReadAll("N\n" + kLine1 + std::string(20, ' ') + "X\n" + kLine2 + "\n").empty());
}

TEST(BulkKepReader, DropsTheCarriageReturnOfCrLfLines) {
  const auto records = ReadAll("ISS (ZARYA)\r\n" + kLine1 + "\r\n" + kLine2 + "\r\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].name, "ISS (ZARYA)");
  EXPECT_EQ(std::string(records[0].text[0]), kLine1 + "\n");
  EXPECT_EQ(std::string(records[0].text[1]), kLine2 + "\n");
  // The name and both element lines are searched separately, because a carriage return left in any
  // of them would reach the output of whoever prints it.
  for (const char* text : {records[0].name, records[0].text[0], records[0].text[1]}) {
    EXPECT_EQ(std::strchr(text, '\r'), nullptr);
  }
}

TEST(BulkKepReader, DropsACarriageReturnThatFallsAtTheEndOfA78CharacterRead) {
  // 77 characters and CR fill one read; the LF after it must not become an
  // empty line of its own.
  const std::string name(77, 'N');
  const auto records = ReadAll(name + "\r\n" + kLine1 + "\r\n" + kLine2 + "\r");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::string(records[0].name), name);
  EXPECT_EQ(std::string(records[0].text[1]), kLine2);
}

TEST(BulkKepReader, IgnoresATruncatedLastSet) {
  const auto records = ReadAll("ONE\n" + kLine1 + "\n" + kLine2 + "\nTWO\n" + kDeepLine1 + "\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].name, "ONE");
}

TEST(BulkKepReader, ReadsNothingFromAnEmptyFile) {
  // The odd starting value shows that the zero really comes from the reader's return value.
  int count = -5;
  EXPECT_TRUE(ReadAll("", &count).empty());
  EXPECT_EQ(count, 0);
}

TEST(BulkKepReader, SurvivesBinaryData) {
  std::string junk;
  // 7919 is odd, so any 256 consecutive values of i give every byte once, including NUL, CR and
  // newline. The largest product is about 39.6 million, well within an int.
  for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 256);
  // The newline in front ends the last line of junk; without it NAME would be joined to that line.
  junk += "\nNAME\n" + kLine1 + "\n" + kLine2 + "\n";
  int count = 0;
  const auto records = ReadAll(junk, &count);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(records[0].name, "NAME");
}

TEST(LoadElementFile, ReportsAMissingFileAsAnErrorNotAnEmptyCatalogue) {
  std::vector<ZvSatelliteData> records;
  std::string reason;
  // The result and the reason tell failure apart from a file without sets, for which the vector
  // would be just as empty.
  EXPECT_FALSE(LoadElementFile("/nonexistent/keps.dat", &records, &reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_TRUE(records.empty());
}

TEST(LoadElementFile, ReportsADirectoryAsAReadError) {
  std::vector<ZvSatelliteData> records;
  std::string reason;
  // The temporary directory exists and can be opened, so the error comes up when reading, not when
  // opening as in the test above.
  EXPECT_FALSE(LoadElementFile(::testing::TempDir(), &records, &reason));
  EXPECT_EQ(reason, "Is a directory");
}

TEST(LoadElementFile, ReadsTheWholeCatalogue) {
  std::vector<ZvSatelliteData> records;
  std::string reason;
  ASSERT_TRUE(LoadElementFile(TLETRACK_CATALOG, &records, &reason)) << reason;
  // The number belongs to the catalogue file handed in by the build and has to change together
  // with it.
  EXPECT_EQ(records.size(), 979u);
  EXPECT_STREQ(records[0].name, "FLOCK 2P-1");
}

// Builds a search request: sat_id is the key, and the marker texts reveal which fields the search
// has overwritten.
ZvSatelliteData Wanted(int sat_id) {
  ZvSatelliteData record{};
  record.sat_id = sat_id;
  std::strcpy(record.name, "BEFORE");
  std::strcpy(record.text[1], "UNTOUCHED");
  return record;
}

TEST(KepReader, FindsASetByCatalogueNumberWithItsName) {
  // The wanted set is the second one, so the search has to pass over a complete set and must not
  // keep that set's name.
  TextStream stream("FIRST\n" + kLine1 + "\n" + kLine2 + "\nSECOND  \n" + kDeepLine1 + "\n" +
                    kDeepLine2 + "\n");
  ZvSatelliteData record = Wanted(11801);
  EXPECT_EQ(KepReader(stream.get(), &record), 0);
  EXPECT_STREQ(record.name, "SECOND");
  EXPECT_EQ(std::string(record.text[0]), kDeepLine1 + "\n");
  EXPECT_EQ(std::string(record.text[1]), kDeepLine2 + "\n");
  // The stream is rewound for every search.
  record = Wanted(88888);
  // Set 88888 lies before the place where the first search stopped. Without the rewind it would
  // not be found.
  EXPECT_EQ(KepReader(stream.get(), &record), 0);
  EXPECT_STREQ(record.name, "FIRST");
}

TEST(KepReader, NotFoundLeavesTheLastLineInNameAndTextZero) {
  TextStream stream("FIRST\n" + kLine1 + "\n" + kLine2 + "\n");
  ZvSatelliteData record = Wanted(12345);
  // The search uses the record as its working space, so a failed one has already changed it: the
  // caller must look at the return value before using any field.
  EXPECT_EQ(KepReader(stream.get(), &record), 1);
  EXPECT_EQ(std::string(record.name), kLine2);
  EXPECT_EQ(std::string(record.text[0]), kLine2 + "\n");
  EXPECT_STREQ(record.text[1], "UNTOUCHED");
}

TEST(KepReader, AMatchOnTheLastLineLeavesLineTwoUnchanged) {
  TextStream stream("FIRST\n" + kLine1);
  ZvSatelliteData record = Wanted(88888);
  EXPECT_EQ(KepReader(stream.get(), &record), 0);
  EXPECT_STREQ(record.text[1], "UNTOUCHED");
  EXPECT_STREQ(record.name, "FIRST");
}

TEST(KepReader, ComparesTheFullAlpha5Number) {
  // In Alpha-5 the letter B stands for 11, so B2345 is 112345. The set placed first shares the
  // last four digits, and a search that ignored the letter would stop at LOW.
  std::string a = kLine1, b = kLine2;
  a.replace(2, 5, "B2345");
  b.replace(2, 5, "B2345");
  std::string low_a = kLine1, low_b = kLine2;
  low_a.replace(2, 5, "52345");  // the same low 16 bits would not be enough
  low_b.replace(2, 5, "52345");
  TextStream stream("LOW\n" + low_a + "\n" + low_b + "\nALPHA\n" + a + "\n" + b + "\n");
  ZvSatelliteData record = Wanted(112345);
  EXPECT_EQ(KepReader(stream.get(), &record), 0);
  EXPECT_STREQ(record.name, "ALPHA");
}

}  // namespace
}  // namespace tletrack
