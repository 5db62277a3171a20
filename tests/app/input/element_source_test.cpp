// Element files of every form, standard input, --select and the warnings,
// through the real program.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "options/decimal_number.h"
#include "options/selection.h"
#include "options/station_file.h"
#include "support/run_program.h"
#include "support/temp_file.h"
#include "support/tmux_session.h"

namespace tletrack {
namespace {

using testing_support::CsvFields;
using testing_support::Lines;
using testing_support::RunProgram;
using testing_support::Slurp;
using testing_support::TempFile;

const std::string kData = TLETRACK_TEST_DATA;
const std::string kStation = std::string(TLETRACK_SAMPLE_DATA) + "/station.txt";
const std::string kIss =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992\n"
    "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614\n";

TEST(ElementInputCommand, TheCatalogueAsOmmGivesTheTwoLineEphemeris) {
  for (const std::string family : {"better", "best", "sun"}) {  // sun: the default family, SGP
    const auto reference =
        RunProgram({"--ephemeris", family, "keps", kData + "/catalog-2018.tle", "--from",
                    "2018-01-21T00:00:00Z", "--to", "2018-01-22T00:00:00Z", "--step", "43200",
                    "--max-element-age", "0"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const auto expected = Lines(reference.out);
    ASSERT_EQ(expected.size(), 1 + (family == "sun" ? 980u : 979u) * 3);
    for (const char* form : {"csv", "json", "xml"}) {
      SCOPED_TRACE(family + " " + form);
      const auto r = RunProgram({"--ephemeris", family, "keps", kData + "/catalog-2018.omm." + form,
                                 "--from", "2018-01-21T00:00:00Z", "--to", "2018-01-22T00:00:00Z",
                                 "--step", "43200", "--max-element-age", "0"});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      const auto lines = Lines(r.out);
      ASSERT_EQ(lines.size(), expected.size());
      double worst_km = 0;
      for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto a = CsvFields(expected[i]), b = CsvFields(lines[i]);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k : {0, 1, 2, 3, 11}) ASSERT_EQ(a[k], b[k]) << expected[i];
        for (std::size_t k = 5; k <= 7 && !a[k].empty(); ++k) {
          worst_km = std::max(worst_km, std::fabs(std::stod(a[k]) - std::stod(b[k])));
        }
      }
      EXPECT_LT(worst_km, 1e-4) << "well under a metre";
    }
  }
}

TEST(ElementInputCommand, ReadsStandardInputInTheBatchModesAndRefusesItInTheDisplay) {
  const std::string json = Slurp(kData + "/catalog-2018.omm.json");
  const auto from_file =
      RunProgram({"--ephemeris", "better", "keps", kData + "/catalog-2018.omm.json", "--tsince",
                  "0,60", "--select", "ISS*"});
  const auto piped = RunProgram(
      {"--ephemeris", "better", "keps", "-", "--tsince", "0,60", "--select", "ISS*"}, json);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, from_file.out);
  EXPECT_EQ(Lines(piped.out).size(), 3u);
  const auto once = RunProgram({"--once", "keps", "-", "station", kStation, "--clock",
                                "2018-01-21T00:00:00Z", "--format", "csv"},
                               kIss);
  EXPECT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(CsvFields(Lines(once.out).at(1))[1], "ISS (ZARYA)");
  const auto passes = RunProgram(
      {"--passes", "keps", "-", "station", kStation, "--from", "2018-01-21T00:00:00Z"}, kIss);
  EXPECT_EQ(passes.status, 0) << passes.err;
  const auto display = RunProgram({"keps", "-", "station", kStation}, kIss);
  EXPECT_EQ(display.status, 2);
  EXPECT_EQ(display.err.rfind("tletrack: keps -: the live display cannot read", 0), 0u)
      << display.err;
  const auto empty = RunProgram({"--ephemeris", "keps", "-", "--tsince", "0"}, "");
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err, "tletrack: no element sets in standard input (the file is empty)\n");
}

TEST(ElementInputCommand, RefusesFilesWithoutSetsInEveryModeBeforeAnything) {
  const TempFile html("<!DOCTYPE html>\n<html><head><title>Error</title></head></html>\n", ".html");
  const std::string message =
      "tletrack: no element sets in '" + html.path() +
      "' (it looks like an HTML page (a saved error page?), not element sets)\n";
  const std::vector<std::vector<std::string>> runs = {
      {"--ephemeris", "keps", html.path(), "--tsince", "0"},
      {"--once", "keps", html.path(), "station", kStation},
      {"--passes", "keps", html.path(), "station", kStation},
  };
  for (const auto& args : runs) {
    const auto r = RunProgram(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err, message) << args[0];
    EXPECT_EQ(r.out.find("Elev"), std::string::npos);
  }
  const TempFile empty("");
  const auto r = RunProgram({"--ephemeris", "keps", empty.path(), "--tsince", "0"});
  EXPECT_EQ(r.err, "tletrack: no element sets in '" + empty.path() + "' (the file is empty)\n");
}

TEST(ElementInputCommand, StopsAnEndlessInputWithStatusTwo) {
  const auto r = RunProgram({"--ephemeris", "keps", "/dev/zero", "--tsince", "0"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tletrack: cannot read element file '/dev/zero': no element set in its first 1 MiB "
            "(not an element file?)\n");
}

TEST(ElementInputCommand, WarnsOfSkippedSetsBadChecksumsAndIgnoredWords) {
  const TempFile csv(
      "OBJECT_NAME,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,"
      "MEAN_ANOMALY,NORAD_CAT_ID,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT\n"
      "ONE,2026-12-20T10:00:00,15.5,.0001,53,1,2,3,1,1e-4,0,0\n"
      "TWO,2026-12-20T10:00:00,15.5,.0001,53,1,2,3,2,1e-4,0,0\n"
      "THREE,2026-12-20T10:00:00,15.5,e-4,53,1,2,3,3,1e-4,0,0\n",
      ".csv");
  const auto r = RunProgram({"--ephemeris", "bettr", "keps", csv.path(), "--tsince", "0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "tletrack: ignoring unknown word 'bettr'\n"
            "tletrack: skipped element set 3 in '" +
                csv.path() + "': ECCENTRICITY is not a number\n");
  EXPECT_EQ(Lines(r.out).size(), 3u);
  std::string bad = kIss;
  bad[bad.find("9992") + 3] = '5';
  const TempFile tle(bad + bad);
  const auto c = RunProgram({"--ephemeris", "keps", tle.path(), "--tsince", "0"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "tletrack: 2 element sets in '" + tle.path() +
                       "' fail their checksum (first: 25544)\n");
  EXPECT_EQ(Lines(c.out).size(), 3u) << "the sets are kept";
}

TEST(ElementInputCommand, SelectKeepsNumbersRangesAndNamePatternsInFileOrder) {
  struct Case {
    std::string list;
    std::vector<std::string> ids;
  };
  const std::string catalogue = kData + "/catalog-2018.tle";
  const Case cases[] = {
      {"25544", {"25544"}},
      // File order, not list order; "NOAA 16 [-]" is more than "NOAA 1?".
      {"iss*,NOAA 1?", {"33591", "28654", "25544", "25338"}},
      {"43013,25544-25544", {"43013", "25544"}},
  };
  for (const Case& c : cases) {
    const auto r =
        RunProgram({"--ephemeris", "keps", catalogue, "--tsince", "0", "--select", c.list});
    ASSERT_EQ(r.status, 0) << c.list << r.err;
    std::vector<std::string> ids;
    for (std::size_t i = 1; i < Lines(r.out).size(); ++i)
      ids.push_back(CsvFields(Lines(r.out)[i])[0]);
    EXPECT_EQ(ids, c.ids) << c.list;
  }
  const auto partly =
      RunProgram({"--ephemeris", "keps", catalogue, "--tsince", "0", "--select", "ISS*,NOPE*"});
  EXPECT_EQ(partly.status, 0);
  EXPECT_EQ(partly.err,
            "tletrack: --select 'NOPE*' matches no element set in '" + catalogue + "'\n");
  const auto none =
      RunProgram({"--ephemeris", "keps", catalogue, "--tsince", "0", "--select", "NOPE*"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "tletrack: no element set in '" + catalogue + "' matches --select 'NOPE*'\n");
  const auto bad =
      RunProgram({"--ephemeris", "keps", catalogue, "--tsince", "0", "--select", "5-1"});
  EXPECT_EQ(bad.status, 2);
}

TEST(ElementInputCommand, TheEphemerisReadsItsOwnTimesBackKeepingTheFraction) {
  const std::string reference = kData + "/reference.tle";
  const auto at_epoch = RunProgram({"--ephemeris", "better", "keps", reference, "--tsince", "0"});
  ASSERT_EQ(at_epoch.status, 0) << at_epoch.err;
  for (std::size_t i = 1; i < Lines(at_epoch.out).size(); ++i) {
    const auto fields = CsvFields(Lines(at_epoch.out)[i]);
    const std::string time = fields[3];  // with milliseconds
    ASSERT_NE(time.find('.'), std::string::npos) << time;
    const auto again = RunProgram(
        {"--ephemeris", "better", "keps", reference, "--at", time, "--select", fields[0]});
    ASSERT_EQ(again.status, 0) << again.err;
    const auto row = CsvFields(Lines(again.out).at(1));
    EXPECT_EQ(row[3], time);
    // Within the half millisecond the text keeps; whole seconds would lose the fraction.
    EXPECT_LT(std::fabs(std::stod(row[4])), 0.5e-3 / 60 + 1e-6) << time;
  }
}

TEST(ElementInputCommand, TheDisplayTracksFromAnOmmFile) {
  if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  // The bundled sample's ISS, as OMM XML.
  const testing_support::TempFile keps(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ndm><omm><body><segment><metadata>"
      "<OBJECT_NAME>ISS (ZARYA)</OBJECT_NAME><OBJECT_ID>1998-067A</OBJECT_ID>"
      "<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY></metadata><data><meanElements>"
      "<EPOCH>2026-12-21T23:31:54.519168</EPOCH><MEAN_MOTION>15.54190080</MEAN_MOTION>"
      "<ECCENTRICITY>.0003646</ECCENTRICITY><INCLINATION>51.6424</INCLINATION>"
      "<RA_OF_ASC_NODE>32.9776</RA_OF_ASC_NODE><ARG_OF_PERICENTER>28.7227</ARG_OF_PERICENTER>"
      "<MEAN_ANOMALY>39.5332</MEAN_ANOMALY></meanElements><tleParameters>"
      "<EPHEMERIS_TYPE>0</EPHEMERIS_TYPE><NORAD_CAT_ID>25544</NORAD_CAT_ID><BSTAR>3.855e-5</BSTAR>"
      "<MEAN_MOTION_DOT>2.078e-5</MEAN_MOTION_DOT><MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT>"
      "</tleParameters></data></segment></body></omm></ndm>\n",
      ".xml");
  const std::string program = testing_support::Quoted(TLETRACK_EXE);
  testing_support::TmuxSession session(TLETRACK_SAMPLE_DATA,
                                       program + " better keps " + keps.path() +
                                           " station station.txt --clock 2026-12-22T03:00:00Z");
  ASSERT_TRUE(session.WaitForRow(6, "ISS")) << session.Tmux("capture-pane -p -t main");
  EXPECT_TRUE(std::regex_match(
      session.Row(6),
      std::regex("ISS {11}[ -][ 0-9]{2}\\.[0-9]{2} [ 0-9]{4}\\.[0-9]{2} {1,10}[0-9]+\\.[0-9]")))
      << session.Row(6);
  session.Keys("x");
}

TEST(Selection, MatchesNamesWithStarsAndQuestionMarksCaseInsensitively) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"NOAA*", "NOAA 19", true},
      {"noaa*", "NOAA 19", true},
      {"NOAA*", "XNOAA 19", false},
      {"ISS", "ISS (ZARYA)", false},
      {"ISS*", "ISS (ZARYA)", true},
      {"*19", "NOAA 19", true},
      {"N?AA 1?", "NOAA 19", true},
      {"?TOILE", "\xC3\x89TOILE", true},
      {"*A*B*C", "xAyyBzzC", true},
      {"*A*B*C", "xAyyBzzCq", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(DecimalNumbers, RefuseHexadecimalInOptionsAndStationFiles) {
  for (const char* text : {"0x10", "0X1p3", "inf", "nan", " 5", "5 ", "1e", ".", "+-1", ""}) {
    double value = 0;
    EXPECT_FALSE(cli::ParseDecimal(text, &value)) << text;
  }
  double value = 0;
  EXPECT_TRUE(cli::ParseDecimal("-1.5e1", &value));
  EXPECT_EQ(value, -15.0);
  const auto r = RunProgram({"--ephemeris", "keps", kData + "/reference.tle", "--tsince", "0x10"});
  EXPECT_EQ(r.status, 2);
  const auto step = RunProgram({"--ephemeris", "keps", kData + "/reference.tle", "--from",
                                "2026-12-22", "--to", "2026-12-23", "--step", "0x10"});
  EXPECT_EQ(step.status, 2);
  for (const char* contents : {"0x34 -1.5 0\n", "52.0 0x1 0\n"}) {
    const TempFile file(contents);
    Station station;
    std::string detail;
    EXPECT_EQ(cli::ReadStationFile(file.path(), &station, &detail),
              cli::StationError::too_few_numbers)
        << contents;
  }
  const TempFile good("52.0 -1.5 100 anything after\n");
  Station station;
  std::string detail;
  ASSERT_EQ(cli::ReadStationFile(good.path(), &station, &detail), cli::StationError::none);
  EXPECT_NEAR(station.latitude, 0.9075712, 1e-7);
}

}  // namespace
}  // namespace tletrack
