// Stations by coordinates, by Maidenhead locator and several to a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/station_file.h"
#include "support/temp_file.h"
#include "tletrack.h"

namespace tletrack::cli {
namespace {

using testing_support::TempFile;

TEST(StationForms, TakesALocatorAtTheCentreOfItsSquare) {
  // Squares whose centres are known: 2 by 1 degrees, then 5 by 2.5 minutes,
  // then 30 by 15 seconds.
  const struct {
    const char* locator;
    double lat, lon, tolerance;
  } cases[] = {
      {"JO02", 52.5, 1.0, 1e-12},        {"jo02", 52.5, 1.0, 1e-12},
      {"IO91wm", 51.521, -0.125, 5e-4},  {"io91WM", 51.521, -0.125, 5e-4},
      {"FN31pr", 41.729, -72.708, 5e-4}, {"AA00", -89.5, -179.0, 1e-12},
      {"RR99xx", 89.979, 179.958, 5e-4}, {"IO91wm41", 51.50625, -0.1291667, 1e-6},
  };
  for (const auto& c : cases) {
    double lat = 0, lon = 0;
    ASSERT_TRUE(LocatorCentre(c.locator, &lat, &lon)) << c.locator;
    EXPECT_NEAR(lat, c.lat, c.tolerance) << c.locator;
    EXPECT_NEAR(lon, c.lon, c.tolerance) << c.locator;
  }
  for (const char* bad :
       {"JS02", "SA00", "JO0", "JO02w", "JO02wy", "JO02wmA1", "1O02", "JOO2", ""}) {
    double lat = 0, lon = 0;
    EXPECT_FALSE(LocatorCentre(bad, &lat, &lon)) << bad;
  }
}

TEST(StationForms, ReadsCoordinatesAndLocatorsWithTheirNames) {
  NamedStation s;
  std::string error;
  ASSERT_TRUE(ParseStationText("52.2053,0.1218,20", true, &s, &error)) << error;
  EXPECT_EQ(s.name, "52.2053,0.1218");
  EXPECT_DOUBLE_EQ(s.station.latitude, 52.2053 * kDegree);
  EXPECT_DOUBLE_EQ(s.station.longitude, 0.1218 * kDegree);
  EXPECT_DOUBLE_EQ(s.station.height, 0.020);
  ASSERT_TRUE(ParseStationText("JO02", false, &s, &error)) << error;
  EXPECT_EQ(s.name, "JO02");
  EXPECT_DOUBLE_EQ(s.station.latitude, 52.5 * kDegree);
  // Faults name the text.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {{"95,0", "invalid --station '95,0': latitude outside -90 to 90 degrees"},
             {"52,0x1", "invalid --station '52,0x1' (expected LAT,LON[,HEIGHT_M]"},
             {"ZZ99", "invalid --station 'ZZ99' (expected"},
             {"52,0,200000", "invalid --station '52,0,200000': height outside"}};
  for (const auto& c : bad) {
    EXPECT_FALSE(ParseStationText(c.text, true, &s, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

TEST(StationForms, AFileHoldsAStationALineWithItsName) {
  const TempFile file(
      "52.2053 0.1218 20 Cambridge club station\n"
      "Lines that do not start with two numbers are remarks.\n"
      "48.8566 2.3522 35\n"
      "-33.9 18.4 Table Mountain\n");
  std::vector<NamedStation> stations;
  std::string error;
  ASSERT_TRUE(ReadStationList(file.path(), true, &stations, &error)) << error;
  ASSERT_EQ(stations.size(), 3u);
  EXPECT_EQ(stations[0].name, "Cambridge club station");
  EXPECT_DOUBLE_EQ(stations[0].station.height, 0.020);
  EXPECT_EQ(stations[1].name, "48.8566,2.3522");
  EXPECT_EQ(stations[2].name, "Table Mountain");
  EXPECT_DOUBLE_EQ(stations[2].station.latitude, -33.9 * kDegree);
  EXPECT_EQ(stations[2].station.height, 0.0);
  // One unnamed station goes by the file's name; the sample's remark line
  // is no station.
  stations.clear();
  ASSERT_TRUE(ReadStationList(TLETRACK_SAMPLE_DATA "/station.txt", false, &stations, &error));
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0].name, "station");
  // A bad line is an error that says where.
  const TempFile bad("52 0 10\n91 0 10\n");
  EXPECT_FALSE(ReadStationList(bad.path(), false, &stations, &error));
  EXPECT_NE(error.find("line 2: latitude outside -90 to 90 degrees"), std::string::npos) << error;
}

}  // namespace
}  // namespace tletrack::cli
