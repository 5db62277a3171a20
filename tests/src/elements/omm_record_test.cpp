#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "elements/omm_record.h"
#include "support/temp_file.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::TempFile;

const std::string kData = TLETRACK_TEST_DATA;
const char* const kOmmForms[] = {"csv", "json", "xml"};

std::vector<ZvSatelliteData> Load(const std::string& path, ElementReadReport* report) {
  std::vector<ZvSatelliteData> records;
  std::string reason;
  EXPECT_TRUE(LoadElementFile(path, &records, report, &reason)) << reason;
  return records;
}

std::vector<ZvSatelliteData> ReadText(const std::string& text, ElementReadReport* report) {
  std::vector<ZvSatelliteData> records;
  std::string reason;
  EXPECT_TRUE(ReadElementText(text.data(), text.size(), &records, report, &reason)) << reason;
  return records;
}

double Distance(const ZvSatelliteData& a, const ZvSatelliteData& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

TEST(OmmReader, TheCatalogueInEveryOmmFormGivesTheTwoLineRecordsAndStates) {
  ElementReadReport tle_report;
  const auto tle = Load(kData + "/catalog-2018.tle", &tle_report);
  ASSERT_EQ(tle.size(), 979u);
  EXPECT_EQ(tle_report.form, ElementForm::two_line);
  for (const char* form : kOmmForms) {
    SCOPED_TRACE(form);
    ElementReadReport report;
    const auto omm = Load(kData + "/catalog-2018.omm." + form, &report);
    ASSERT_EQ(omm.size(), tle.size());
    EXPECT_TRUE(report.skipped.empty());
    double worst_km = 0;
    for (std::size_t i = 0; i < tle.size(); ++i) {
      ZvSatelliteData a = tle[i], b = omm[i];
      KepParser(&a);
      KepParser(&b);
      ASSERT_EQ(a.sat_id, b.sat_id) << "file order";
      EXPECT_STREQ(a.name, b.name);
      EXPECT_EQ(a.tracker, b.tracker);
      EXPECT_EQ(a.year, b.year);
      EXPECT_NEAR(a.KepDay, b.KepDay, 1e-6 / 86400) << a.sat_id;  // written to the microsecond
      // The text is an equivalent two-line form: parsed, the very same set.
      ZvSatelliteData from_text{};
      std::memcpy(from_text.text, b.text, sizeof b.text);
      KepParser(&from_text);
      EXPECT_EQ(from_text.sat_id, a.sat_id);
      EXPECT_EQ(from_text.KepDay, a.KepDay);
      EXPECT_EQ(from_text.xno, a.xno);
      EXPECT_EQ(from_text.eo, a.eo);
      EXPECT_EQ(from_text.xincl, a.xincl);
      EXPECT_EQ(from_text.xnodeo, a.xnodeo);
      EXPECT_EQ(from_text.omegao, a.omegao);
      EXPECT_EQ(from_text.xmo, a.xmo);
      EXPECT_EQ(from_text.bstar, a.bstar);
      EXPECT_EQ(from_text.xndt2o, a.xndt2o);
      EXPECT_EQ(from_text.xndd6o, a.xndd6o);
      EXPECT_TRUE(ChecksumHolds(b.text[0]) && ChecksumHolds(b.text[1]));
      for (int family = 0; family < 3; ++family) {
        for (const std::int64_t t :
             {1516492800LL, 1516492800LL + 3 * 86400, 1516492800LL - 86400}) {
          ZvSatelliteData p = a, q = b;
          p.tracker = q.tracker = family == 0 ? kTrackerSgp : a.tracker + (family == 2 ? 2 : 0);
          p.TimeT = q.TimeT = t;
          p.iflag = q.iflag = 1;
          Viewpoint(&p);
          Viewpoint(&q);
          ASSERT_EQ(StatusOf(p), StatusOf(q)) << a.sat_id;
          if (StatusOf(p) == EvaluationStatus::ok) worst_km = std::max(worst_km, Distance(p, q));
        }
      }
    }
    EXPECT_LT(worst_km, 1e-6) << "states agree to well under a metre (here a millimetre)";
  }
}

TEST(OmmReader, ReadsEveryNumberSyntaxWithoutTheLocale) {
  struct Case {
    const char* text;
    double value;
  };
  const Case good[] = {{"0", 0.0},
                       {".1845686", 0.1845686},
                       {"-.22483E-4", -0.22483e-4},
                       {"1.6e-7", 1.6e-7},
                       {" +12.5 ", 12.5},
                       {"7.", 7.0},
                       {"-0.00000036", -3.6e-7}};
  for (const Case& c : good) {
    double value = -99;
    EXPECT_TRUE(omm::ParseNumber(c.text, &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  for (const char* bad :
       {"", "0x10", "inf", "nan", "1,5", "--1", "+-1", "1e", "e5", "12abc", "1e999"}) {
    double value = 0;
    EXPECT_FALSE(omm::ParseNumber(bad, &value)) << bad;
  }
}

TEST(OmmReader, ReadsEpochsWithFractionsZonesAndDaysOfTheYear) {
  struct Case {
    const char* text;
    int year;
    double day;
  };
  const Case cases[] = {
      {"2018-01-20T22:08:35.423808", 2018, 20 + 79715.423808 / 86400},
      {"2018-01-20T22:08:35.423808Z", 2018, 20 + 79715.423808 / 86400},
      {"2018-020T22:08:35.423808", 2018, 20 + 79715.423808 / 86400},
      {"2024-12-31T12:00:00", 2024, 366.5},
      {"2026-01-01T00:30:00+01:00", 2025, 365 + 1.0 - 0.5 / 24},  // the evening before in UTC
      {"2026-12-31T23:00:00-0500", 2027, 1 + 4.0 / 24},
  };
  for (const Case& c : cases) {
    int year = 0;
    double day = 0;
    ASSERT_TRUE(omm::ParseEpoch(c.text, &year, &day)) << c.text;
    EXPECT_EQ(year, c.year) << c.text;
    EXPECT_NEAR(day, c.day, 1e-11) << c.text;
  }
  for (const char* bad : {"2018-02-30T00:00:00", "2018-01-20", "2018-01-20T25:00:00", "18020.5",
                          "2018-01-20T22:08:35.", "2018-366T00:00:00"}) {
    int year = 0;
    double day = 0;
    EXPECT_FALSE(omm::ParseEpoch(bad, &year, &day)) << bad;
  }
}

const std::string kCsvHeader =
    "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
    "ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,"
    "ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT\r\n";

TEST(OmmReader, KeepsNineDigitNumbersUtf8NamesAndQuotedFields) {
  const std::string csv =
      kCsvHeader +
      "\"STARLINK-31415, \"\"TEST\"\"\",2026-190A,2026-12-20T10:00:00.000000,15.5,0.0001,53.05,"
      "12.5,90.0,270.0,0,U,270123456,999,12,.00012,1.2e-5,0\r\n"
      "\xC3\x89TOILE-\xE2\x98\x85,2026-191B,2026-12-20T10:00:00,15.5,.0001,53.05,12.5,90,270,0,U,"
      "123456,999,12,0.00012,0.000012,0\r\n";
  ElementReadReport report;
  const auto records = ReadText(csv, &report);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(report.form, ElementForm::omm_csv);
  EXPECT_EQ(records[0].sat_id, 270123456);
  EXPECT_STREQ(records[0].name, "STARLINK-31415, \"TEST\"");
  EXPECT_STREQ(records[1].name, "\xC3\x89TOILE-\xE2\x98\x85");
  // Beyond Alpha-5 the text has a blank catalogue field; within, the letter.
  EXPECT_EQ(std::string(records[0].text[0], 7), "1      ");
  EXPECT_EQ(std::string(records[1].text[0], 7), "1 C3456");
  EXPECT_EQ(std::string(records[1].text[0]).substr(9, 8), "26191B  ");
  // KepParser keeps what the reader gave: the number is never read back.
  ZvSatelliteData parsed = records[0];
  KepParser(&parsed);
  EXPECT_EQ(parsed.sat_id, 270123456);
  EXPECT_EQ(parsed.year, 126.0);
  EXPECT_EQ(parsed.tracker, kTrackerSgp4);
  EXPECT_DOUBLE_EQ(parsed.xno, 15.5 * 6.283185307179586 / 1440);
}

TEST(OmmReader, SkipsUnusableSetsWithTheirReasonAndKeepsTheRest) {
  const std::string base = "2026-12-20T10:00:00,15.5,0.0001,53.05,12.5,90,270,";
  const std::string csv =
      kCsvHeader + "GOOD,," + base + "0,U,1,999,1,0.0001,0,0\n" +
      "BAD ECC,,2026-12-20T10:00:00,15.5,0.0x1,53.05,12.5,90,270,0,U,2,999,1,0.0001,0,0\n" +
      "XP,," + base + "4,U,3,999,1,0.0001,0,0\n" + "SHORT,," + base + "0,U,4\n" +
      "BAD EPOCH,,2026-13-01T00:00:00,15.5,0.0001,53.05,12.5,90,270,0,U,5,999,1,0,0,0\n";
  ElementReadReport report;
  const auto records = ReadText(csv, &report);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].name, "GOOD");
  ASSERT_EQ(report.skipped.size(), 4u);
  EXPECT_EQ(report.skipped[0].set, 2);
  EXPECT_EQ(report.skipped[0].why, "ECCENTRICITY is not a number");
  EXPECT_EQ(report.skipped[1].why, "EPHEMERIS_TYPE is '4', not 0 (SGP4)");
  EXPECT_EQ(report.skipped[2].why, "BSTAR is missing");
  EXPECT_EQ(report.skipped[3].why, "EPOCH is not an ISO 8601 time");
  const auto lines = ElementWarnings(report, "'f.csv'");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "skipped element set 2 in 'f.csv': ECCENTRICITY is not a number");
}

TEST(OmmReader, TakesYearsBeyondTheTwoDigitWindowAsTheyAre) {
  const std::string csv =
      kCsvHeader +
      "LATE,,2060-03-01T12:00:00,15.5,0.0001,53,12.5,90,270,0,U,25544,999,1,0.0001,0,0\n";
  ElementReadReport report;
  auto records = ReadText(csv, &report);
  ASSERT_EQ(records.size(), 1u);
  ZvSatelliteData record = records[0];
  EXPECT_EQ(record.year, 160.0);
  EXPECT_DOUBLE_EQ(record.KepDay, 31 + 29 + 1.5);  // 2060 is a leap year
  EXPECT_STREQ(record.text[0], "") << "no two-line form holds the year 2060";
  KepParser(&record);
  record.TimeT = 2845368000;  // 2060-03-01T12:00:00Z
  record.iflag = 1;
  Viewpoint(&record);
  EXPECT_NEAR(record.DeltaT, 0.0, 1e-6);
  EXPECT_EQ(StatusOf(record), EvaluationStatus::ok);
}

TEST(OmmReader, SumsUpSkippedSetsBeyondTenInOneLine) {
  std::string csv = kCsvHeader;
  for (int i = 0; i < 13; ++i)
    csv += "X,,2026-12-20T10:00:00,15.5,bad,53,1,2,3,0,U,7,999,1,0,0,0\n";
  ElementReadReport report;
  EXPECT_TRUE(ReadText(csv, &report).empty());
  const auto lines = ElementWarnings(report, "'f.csv'");
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[9], "skipped element set 10 in 'f.csv': ECCENTRICITY is not a number");
  EXPECT_EQ(lines[10], "skipped 3 more element sets in 'f.csv'");
}

TEST(OmmReader, SkipsOtherMeanElementTheoriesInXml) {
  auto omm = [](const char* theory, const char* id) {
    return std::string("<omm><body><segment><metadata><OBJECT_NAME>X</OBJECT_NAME>") + theory +
           "</metadata><data><meanElements><EPOCH>2026-12-20T10:00:00</EPOCH>"
           "<MEAN_MOTION>15.5</MEAN_MOTION><ECCENTRICITY>.0001</ECCENTRICITY>"
           "<INCLINATION>53</INCLINATION><RA_OF_ASC_NODE>1</RA_OF_ASC_NODE>"
           "<ARG_OF_PERICENTER>2</ARG_OF_PERICENTER><MEAN_ANOMALY>3</MEAN_ANOMALY></meanElements>"
           "<tleParameters><NORAD_CAT_ID>" +
           id +
           "</NORAD_CAT_ID><BSTAR>1e-4</BSTAR>"
           "<MEAN_MOTION_DOT>0</MEAN_MOTION_DOT><MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT>"
           "</tleParameters></data></segment></body></omm>";
  };
  ElementReadReport report;
  const auto records =
      ReadText("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<ndm>" +
                   omm("<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY>", "11") +
                   omm("<MEAN_ELEMENT_THEORY>SGP4-XP</MEAN_ELEMENT_THEORY>", "12") + omm("", "13") +
                   "</ndm>",
               &report);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].sat_id, 11);
  EXPECT_EQ(records[1].sat_id, 13);
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].set, 2);
  EXPECT_EQ(report.skipped[0].why, "MEAN_ELEMENT_THEORY is 'SGP4-XP', not SGP4");
  // A lone omm is a file of one set.
  EXPECT_EQ(ReadText(omm("", "14"), &report).size(), 1u);
  EXPECT_EQ(report.form, ElementForm::omm_xml);
}

TEST(OmmReader, ReadsJsonObjectsWithNumbersAsStringsAndAByteOrderMark) {
  const std::string object =
      R"({"OBJECT_NAME": "ONE", "EPOCH": "2026-12-20T10:00:00.5", "MEAN_MOTION": "15.5",
          "ECCENTRICITY": ".0001", "INCLINATION": 53, "RA_OF_ASC_NODE": 1e1,
          "ARG_OF_PERICENTER": "2", "MEAN_ANOMALY": 3, "NORAD_CAT_ID": "25544",
          "BSTAR": "-.22483E-4", "MEAN_MOTION_DOT": 1.6e-7, "MEAN_MOTION_DDOT": 0})";
  ElementReadReport report;
  const auto one = ReadText("\xEF\xBB\xBF" + object, &report);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(report.form, ElementForm::omm_json);
  EXPECT_EQ(one[0].sat_id, 25544);
  EXPECT_DOUBLE_EQ(one[0].bstar, -0.22483e-4);
  EXPECT_NEAR(one[0].KepDay, 354 + (36000.5) / 86400, 1e-12) << "the fraction of a second kept";
  const auto many = ReadText("[" + object + ", 7, " + object + "]", &report);
  EXPECT_EQ(many.size(), 2u);
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].set, 2);
}

TEST(ElementReader, NoSetsComeWithAHintForEmptyFilesHtmlAndBrokenJson) {
  struct Case {
    std::string text;
    std::string hint;
  };
  const Case cases[] = {
      {"", "the file is empty"},
      {"\n  \r\n", "the file holds only blank lines"},
      {"<!DOCTYPE html>\n<html><body>502 Bad Gateway</body></html>\n",
       "it looks like an HTML page (a saved error page?), not element sets"},
      {"<HTML>\n<p>not found\n",
       "it looks like an HTML page (a saved error page?), not element sets"},
      {"[{\"OBJECT_NAME\": \"CUT OFF", "not valid JSON"},
      {"[{\"BSTAR\": 0.0003E4283}]", "not valid JSON"},  // once an uncaught exception
      {"just some words\n", ""},
  };
  for (const Case& c : cases) {
    ElementReadReport report;
    EXPECT_TRUE(ReadText(c.text, &report).empty()) << c.text;
    EXPECT_EQ(report.hint.substr(0, c.hint.size()), c.hint) << c.text;
    if (c.hint.empty()) {
      EXPECT_EQ(report.hint, "");
    }
  }
}

// A usable set with an unknown keyword whose value nests `depth` levels in all.
std::string SetNestedTo(int depth) {
  const std::string value = std::string(depth - 2, '[') + std::string(depth - 2, ']');
  return R"([{"OBJECT_NAME": "DEEP", "EPOCH": "2026-12-20T10:00:00", "MEAN_MOTION": 15.5,
             "ECCENTRICITY": 0.0001, "INCLINATION": 53, "RA_OF_ASC_NODE": 1,
             "ARG_OF_PERICENTER": 2, "NORAD_CAT_ID": 7, "BSTAR": 0, "MEAN_MOTION_DOT": 0,
             "MEAN_MOTION_DDOT": 0, "X": )" +
         value + R"(, "MEAN_ANOMALY": 3}])";
}

TEST(ElementReader, RefusesJsonNestedBeyondItsBoundWithoutWalkingIt) {
  // 100,000 levels (200 KB) once overflowed the stack when the value was
  // written out as text.
  const std::string deep_inside_a_set = SetNestedTo(100000);
  const std::string deep_arrays(100000, '[');
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"A\":";
  for (const std::string& text : {deep_inside_a_set, deep_arrays, objects}) {
    ElementReadReport report;
    EXPECT_TRUE(ReadText(text, &report).empty());
    EXPECT_EQ(report.hint, "JSON nested deeper than 64 levels");
  }
  // Up to the bound the file is read, and the unknown value does no harm.
  ElementReadReport report;
  EXPECT_EQ(ReadText(SetNestedTo(64), &report).size(), 1u);
  EXPECT_EQ(ReadText(SetNestedTo(65), &report).size(), 0u);
  EXPECT_EQ(report.hint, "JSON nested deeper than 64 levels");
}

TEST(ElementReader, CountsChecksumFailuresAndKeepsTheSets) {
  const std::string good1 = "1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992";
  const std::string good2 = "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614";
  ASSERT_TRUE(ChecksumHolds(good1.c_str()));
  ASSERT_TRUE(ChecksumHolds(good2.c_str()));
  std::string bad1 = good1, bad2 = good2;
  bad1[68] = '3';
  bad2[68] = '5';
  ElementReadReport report;
  const auto records = ReadText("A\n" + good1 + "\n" + good2 + "\nB\n" + bad1 + "\n" + good2 +
                                    "\nC\n" + good1 + "\n" + bad2 + "\n",
                                &report);
  EXPECT_EQ(records.size(), 3u);
  EXPECT_EQ(report.checksum_failures, 2);
  EXPECT_EQ(report.first_checksum_failure, 25544);
  const auto lines = ElementWarnings(report, "'keps.txt'");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "2 element sets in 'keps.txt' fail their checksum (first: 25544)");
}

TEST(ElementReader, StopsAnEndlessStreamAtItsBound) {
  std::FILE* zero = std::fopen("/dev/zero", "r");
  ASSERT_NE(zero, nullptr);
  std::vector<ZvSatelliteData> records;
  ElementReadReport report;
  std::string reason;
  EXPECT_FALSE(ReadElementStream(zero, &records, &report, &reason));
  std::fclose(zero);
  EXPECT_EQ(reason, "no element set in its first 1 MiB (not an element file?)");
  EXPECT_EQ(BulkKepReader(std::fopen("/dev/zero", "r"), &records), -1);
}

TEST(ElementReader, ABigFileOfSetsPassesTheSearchBound) {
  const std::string set =
      "S\n1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992\n"
      "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614\n";
  std::string text;
  while (text.size() <= kElementSearchLimit + 1000) text += set;
  ElementReadReport report;
  EXPECT_EQ(ReadText(text, &report).size(), text.size() / set.size());
  // And a file whose first MiB holds nothing like a set ends there.
  std::string junk(kElementSearchLimit + 1, 'x');
  std::vector<ZvSatelliteData> records;
  std::string reason;
  EXPECT_FALSE(
      ReadElementText((junk + set).data(), junk.size() + set.size(), &records, &report, &reason));
}

TEST(ElementReader, ShowsElementSetsLooksOnlyAtTheFirstMebibyteAsTheReaderDoes) {
  const std::string set =
      "1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992\n"
      "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614\n";
  const struct {
    std::string text;
    bool shows;
  } cases[] = {
      {set, true},
      {std::string(kElementSearchLimit - set.size(), '\n') + set, true},
      {std::string(kElementSearchLimit, '\n') + set, false},
      {"[{\"OBJECT_NAME\":\"ISS\",\"MEAN_MOTION\":", true},  // an OMM feed's start
      {std::string(kElementSearchLimit + 10, '0'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShowsElementSets(c.text.data(), c.text.size()), c.shows) << c.text.size();
    // The reader refuses a longer input exactly when its start shows none.
    const std::string longer = c.text + std::string(kElementSearchLimit, '\n');
    std::vector<ZvSatelliteData> records;
    ElementReadReport report;
    std::string reason;
    const bool read = ReadElementText(longer.data(), longer.size(), &records, &report, &reason);
    if (c.shows) {
      EXPECT_EQ(reason.find("no element set in its first"), std::string::npos) << reason;
    } else {
      EXPECT_FALSE(read) << c.text.size();
    }
  }
}

TEST(KepReader, FindsAnOmmSetByItsNineDigitNumber) {
  const std::string csv =
      kCsvHeader +
      "FIRST,,2026-12-20T10:00:00,15.5,0.0001,53.05,12.5,90,270,0,U,5,999,1,0.0001,0,0\n"
      "NEW ONE,,2026-12-20T10:00:00,15.5,0.0001,53.05,12.5,90,270,0,U,987654321,999,1,0.0001,0,0\n";
  testing_support::TextStream stream(csv);
  ZvSatelliteData record{};
  record.sat_id = 987654321;
  EXPECT_EQ(KepReader(stream.get(), &record), 0);
  EXPECT_STREQ(record.name, "NEW ONE");
  EXPECT_EQ(record.elements_given, 1);
  record.sat_id = 6;
  EXPECT_EQ(KepReader(stream.get(), &record), 1);
}

}  // namespace
}  // namespace tletrack
