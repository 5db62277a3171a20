/*
 * Checks how the fixed columns of an element set become the numbers of the orbit model, and which
 * of the two models is chosen for the orbit. Most tests overwrite one field of a good set, parse
 * it and look at a single result, so a failure points at one column range. Parsing also picks the
 * model, as the two reference sets show; the tests at the end call that choice directly with an
 * orbit built from three values. Angles are expected in radians and the mean motion in radians per
 * minute.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tletrack.h"

namespace tletrack {
namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;
// One revolution is 2 pi radians and a day has 1440 minutes, so 16.05824518 revolutions a day come
// to about 0.07007 radians a minute.
constexpr double kRevPerDay = 6.283185307179586 / 1440.0;  // to rad/min

const std::string kLine1 = "1 88888U          80275.98708465  .00073094  13844-3  66816-4 0    8";
const std::string kLine2 = "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518  105";

// The record starts out zeroed, so a field the parser cannot read is seen as 0 and not as leftover
// memory. The newline is added because the file reader stores the lines with it.
ZvSatelliteData Parsed(const std::string& line1, const std::string& line2) {
  ZvSatelliteData record{};
  std::snprintf(record.text[0], sizeof record.text[0], "%s\n", line1.c_str());
  std::snprintf(record.text[1], sizeof record.text[1], "%s\n", line2.c_str());
  KepParser(&record);
  return record;
}

// Replaces the text at 1-based column `column`.
std::string With(std::string line, int column, const std::string& text) {
  // As many characters are replaced as are put in, so every later field keeps its column. The line
  // is taken by value and the shared constants stay unchanged.
  return line.replace(column - 1, text.size(), text);
}

TEST(KepParser, ConvertsTheNearEarthReferenceSetToModelUnits) {
  const ZvSatelliteData r = Parsed(kLine1, kLine2);
  EXPECT_EQ(r.sat_id, 88888);
  EXPECT_EQ(r.year, 80.0);
  EXPECT_DOUBLE_EQ(r.KepDay, 275.98708465);
  // The field is in revolutions per day squared. kRevPerDay already covers one division by 1440,
  // and the second time unit needs another; the next derivative has a third and is divided twice
  // more.
  EXPECT_DOUBLE_EQ(r.xndt2o, 0.00073094 * kRevPerDay / 1440.0);
  EXPECT_DOUBLE_EQ(r.xndd6o, 0.13844e-3 * kRevPerDay / 1440.0 / 1440.0);
  EXPECT_DOUBLE_EQ(r.bstar, 0.66816e-4);
  EXPECT_DOUBLE_EQ(r.xincl, 72.8435 * kDeg);
  EXPECT_DOUBLE_EQ(r.xnodeo, 115.9689 * kDeg);
  EXPECT_DOUBLE_EQ(r.eo, 0.0086731);
  EXPECT_DOUBLE_EQ(r.omegao, 52.6988 * kDeg);
  EXPECT_DOUBLE_EQ(r.xmo, 110.5714 * kDeg);
  EXPECT_DOUBLE_EQ(r.xno, 16.05824518 * kRevPerDay);
  // 16.06 revolutions a day is a period of about 90 minutes, far below the limit of 225.
  EXPECT_EQ(r.tracker, kTrackerSgp4);
}

TEST(KepParser, ConvertsTheDeepSpaceReferenceSet) {
  const ZvSatelliteData r =
      Parsed("1 11801U          80230.29629788  .01431103  00000-0  14311-1",
             "2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848");
  EXPECT_EQ(r.sat_id, 11801);
  EXPECT_DOUBLE_EQ(r.KepDay, 230.29629788);
  EXPECT_EQ(r.xndd6o, 0.0);
  EXPECT_DOUBLE_EQ(r.bstar, 0.014311);
  EXPECT_DOUBLE_EQ(r.eo, 0.7318036);
  // 2.285 revolutions a day is a period of about 630 minutes, so this set goes to the deep-space
  // model.
  EXPECT_DOUBLE_EQ(r.xno, 2.28537848 * kRevPerDay);
  EXPECT_EQ(r.tracker, kTrackerSdp4);
}

TEST(KepParser, ReadsSignedMantissas) {
  struct Case {
    const char* field;  // sign column, five digits, exponent
    double expected;
  };
  // The point is implied before the five digits and the last two characters are the power of ten:
  // "-11606-4" is -0.11606e-4, or -1.1606e-5, and " 12345+1" is 0.12345e1, or 1.2345. The sign
  // column may be blank, plus or minus.
  const Case cases[] = {
      {"-11606-4", -1.1606e-5}, {" 11606-4", 1.1606e-5}, {"+11606-4", 1.1606e-5}, {" 00000-0", 0.0},
      {" 00000+0", 0.0},        {" 12345+1", 1.2345},    {"-12345-0", -0.12345},
  };
  for (const Case& c : cases) {
    const ZvSatelliteData r = Parsed(With(kLine1, 54, c.field), kLine2);
    // The tolerance scales with the expected value, so for the zero cases it is 0 and the result
    // must be exact.
    EXPECT_NEAR(r.bstar, c.expected, std::fabs(c.expected) * 1e-15) << c.field;
    const ZvSatelliteData d = Parsed(With(kLine1, 45, c.field), kLine2);
    EXPECT_NEAR(d.xndd6o, c.expected * kRevPerDay / 1440 / 1440, std::fabs(c.expected) * 1e-15)
        << c.field;
  }
  EXPECT_EQ(Parsed(With(kLine1, 54, " 00000-0"), kLine2).bstar, 0.0);
}

TEST(KepParser, ReadsTheEccentricityWithAnImpliedPoint) {
  EXPECT_DOUBLE_EQ(Parsed(kLine1, With(kLine2, 27, "0012345")).eo, 0.0012345);
  EXPECT_EQ(Parsed(kLine1, With(kLine2, 27, "0000000")).eo, 0.0);
}

TEST(KepParser, WindowsTwoDigitYears) {
  struct Case {
    const char* yy;
    double year;
  };
  // The years count from 1900 and the turn lies between 56 and 57: "57" stays 57 for 1957, while
  // "56" becomes 156 for 2056.
  const Case cases[] = {{"57", 57.0},  {"80", 80.0},  {"99", 99.0}, {"00", 100.0},
                        {"05", 105.0}, {"18", 118.0}, {"56", 156.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Parsed(With(kLine1, 19, c.yy), kLine2).year, c.year) << c.yy;
  }
}

TEST(KepParser, ReadsAlpha5CatalogueNumbers) {
  struct Case {
    const char* field;
    int number;
  };
  const Case cases[] = {{"00005", 5},      {"99999", 99999},  {"A0000", 100000}, {"B0000", 110000},
                        {"H9999", 179999}, {"J0000", 180000}, {"N0001", 220001}, {"P0000", 230000},
                        {"Z9999", 339999}, {"  123", 123}};
  for (const Case& c : cases) {
    EXPECT_EQ(Parsed(With(kLine1, 3, c.field), kLine2).sat_id, c.number) << c.field;
  }
}

TEST(KepParser, NeverGivesASatelliteTheSunOrMoonIdentifier) {
  // Negative identifiers mark bodies that are not satellites, so a negative number in the field
  // becomes 0 and cannot be confused with them.
  EXPECT_EQ(Parsed(With(kLine1, 3, "   -1"), kLine2).sat_id, 0);
  EXPECT_EQ(Parsed(With(kLine1, 3, "   -2"), kLine2).sat_id, 0);
  // I and O are not Alpha-5 letters.
  EXPECT_EQ(Parsed(With(kLine1, 3, "I0000"), kLine2).sat_id, 0);
}

TEST(KepParser, TakesTheCatalogueNumberFromLineOneOnly) {
  EXPECT_EQ(Parsed(kLine1, With(kLine2, 3, "12345")).sat_id, 88888);
}

TEST(KepParser, ReadsWhatItCanWhereLettersStandForDigits) {
  // Conversions stop at the first character they cannot read.
  const ZvSatelliteData r = Parsed(With(kLine1, 21, "27X.98708465"), With(kLine2, 9, " 72.8Z35"));
  EXPECT_EQ(r.KepDay, 27.0);
  EXPECT_DOUBLE_EQ(r.xincl, 72.8 * kDeg);
  const ZvSatelliteData junk =
      Parsed(With(kLine1, 19, "QQQQQQQQQQQQQQ"), With(kLine2, 53, "ABCDEFGHIJK"));
  EXPECT_EQ(junk.KepDay, 0.0);
  EXPECT_EQ(junk.xno, 0.0);
  EXPECT_EQ(junk.year, 100.0);  // "QQ" reads as 0, the year 2000
}

TEST(KepParser, ReadsFieldsOfAShortLineAsFarAsTheyGo) {
  const ZvSatelliteData r = Parsed(kLine1.substr(0, 40), kLine2.substr(0, 57));
  EXPECT_EQ(r.bstar, 0.0);
  EXPECT_DOUBLE_EQ(r.xno, 16.05 * kRevPerDay);
}

// The other fields stay zero, so the choice of model is seen to depend on inclination, mean motion
// and eccentricity alone.
ZvSatelliteData Orbit(double inclination_deg, double revs_per_day, double eo = 0.0) {
  ZvSatelliteData r{};
  r.xincl = inclination_deg * kDeg;
  r.xno = revs_per_day * kRevPerDay;
  r.eo = eo;
  SelectTracker(&r);
  return r;
}

TEST(SelectTracker, ChoosesByThe225MinutePeriod) {
  EXPECT_NEAR(Orbit(51.6, 15.5).xno, 0.0676, 0.00005);
  EXPECT_EQ(Orbit(51.6, 15.5).tracker, kTrackerSgp4);
  EXPECT_EQ(Orbit(55.0, 2.0).tracker, kTrackerSdp4);
  EXPECT_EQ(Orbit(0.0, 1.0027).tracker, kTrackerSdp4);
}

TEST(SelectTracker, UsesTheCorrectedMeanMotionNearTheLimit) {
  // 6.4 revolutions a day is a 225-minute period by the element set. J2
  // lowers the mean motion below 54.7 degrees of inclination and raises it
  // above, pushing the same set to either side.
  EXPECT_EQ(Orbit(10.0, 6.4).tracker, kTrackerSdp4);
  EXPECT_EQ(Orbit(90.0, 6.4).tracker, kTrackerSgp4);
  // 6.402 revolutions a day is a period of 224.93 minutes, under the limit, yet the correction at
  // 10 degrees still moves it to the deep-space side. At 6.41, or 224.65 minutes, the correction
  // is no longer enough.
  EXPECT_EQ(Orbit(10.0, 6.402).tracker, kTrackerSdp4);
  EXPECT_EQ(Orbit(10.0, 6.41).tracker, kTrackerSgp4);
  EXPECT_EQ(Orbit(10.0, 6.5).tracker, kTrackerSgp4);
}

}  // namespace
}  // namespace tletrack
