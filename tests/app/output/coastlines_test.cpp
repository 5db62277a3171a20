#include "output/coastlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace tletrack::cli {
namespace {

const Coastlines& Installed() {
  static const Coastlines coastlines = Coastlines::Load(TLETRACK_COASTLINES);
  return coastlines;
}

struct Place {
  const char* name;
  double lat, lon;
  bool land;
};

TEST(CoastlinesTest, TellsLandFromWaterAtKnownPlaces) {
  const Place places[] = {
      {"Paris", 48.86, 2.35, true},
      {"Sahara", 23.0, 10.0, true},
      {"Amazon basin", -5.0, -60.0, true},
      {"Greenland ice sheet", 72.0, -40.0, true},
      {"central Australia", -25.0, 134.0, true},
      {"mid-Atlantic", 30.0, -40.0, false},
      {"central Pacific", 0.0, -150.0, false},
      {"Mediterranean", 35.0, 18.0, false},
      {"Hudson Bay", 60.0, -85.0, false},
      {"North Pole", 89.9, 0.0, false},
      // Lakes are water inside the land, and an island in a lake is land again.
      {"Caspian Sea", 42.0, 50.5, false},
      {"Lake Victoria", -1.0, 33.0, false},
      {"Lake Superior", 47.7, -87.5, false},
      {"Isle Royale in Lake Superior", 48.0, -88.9, true},
      // Antarctica goes round the pole: it closes through it.
      {"South Pole", -89.9, 45.0, true},
      {"Vostok", -78.46, 106.84, true},
      {"Ross Ice Shelf", -81.0, -175.0, true},
      {"Southern Ocean", -60.0, 0.0, false},
      // Chukotka lies on both sides of the 180 deg meridian.
      {"Chukotka, east of 180", 67.0, 175.0, true},
      {"Chukotka, west of 180", 67.0, -177.0, true},
      {"Chukotka as 183 E", 67.0, 183.0, true},
      {"Bering Sea", 58.0, -178.0, false},
  };
  for (const Place& place : places) {
    EXPECT_EQ(Installed().IsLand(place.lat, place.lon), place.land) << place.name;
  }
}

TEST(CoastlinesTest, MaskAgreesWithThePointTestAtEveryCellCentre) {
  const int columns = 144, rows = 72;
  const std::vector<unsigned char> mask = Installed().LandMask(columns, rows);
  ASSERT_EQ(mask.size(), static_cast<size_t>(columns * rows));
  int differ = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const double lat = 90 - (row + 0.5) * 180.0 / rows;
      const double lon = -180 + (column + 0.5) * 360.0 / columns;
      differ += (mask[row * columns + column] != 0) != Installed().IsLand(lat, lon);
    }
  }
  EXPECT_EQ(differ, 0);
}

TEST(CoastlinesTest, LandCoversAboutTwoSeventhsOfTheGlobe) {
  // 149 million km2 of land (with Antarctica's ice shelves, less the lakes) on 510 million.
  const int columns = 720, rows = 360;
  const std::vector<unsigned char> mask = Installed().LandMask(columns, rows);
  double land = 0, all = 0;
  for (int row = 0; row < rows; ++row) {
    const double weight = std::cos((90 - (row + 0.5) * 180.0 / rows) * M_PI / 180);
    for (int column = 0; column < columns; ++column) {
      all += weight;
      land += weight * mask[row * columns + column];
    }
  }
  EXPECT_NEAR(land / all, 0.292, 0.008);
}

TEST(CoastlineFileTest, ReadsBackWhatItWroteWithLongStepsAndNegativeCoordinates) {
  std::vector<CoastRing> rings(2);
  rings[0] = {1, false, {0, 10, 40000, -2000000, -1999999}, {5, -5, 7, 1179000, 0}};
  rings[1] = {3, true, {123456}, {654321}};
  std::stringstream file;
  WriteCoastlineFile(file, rings);
  const std::vector<CoastRing> back = ReadCoastlineFile(file);
  ASSERT_EQ(back.size(), rings.size());
  for (size_t i = 0; i < rings.size(); ++i) {
    EXPECT_EQ(back[i].level, rings[i].level);
    EXPECT_EQ(back[i].round_the_pole, rings[i].round_the_pole);
    EXPECT_EQ(back[i].x, rings[i].x);
    EXPECT_EQ(back[i].y, rings[i].y);
  }
}

TEST(CoastlineFileTest, RefusesAForeignOrCutFile) {
  std::vector<CoastRing> rings(1);
  rings[0] = {1, false, {0, 1, 2}, {0, 1, 0}};
  std::stringstream whole;
  WriteCoastlineFile(whole, rings);
  const std::string bytes = whole.str();
  for (const std::string& damaged : {std::string("NOTCOAST") + bytes.substr(8),
                                     bytes.substr(0, bytes.size() - 1), bytes.substr(0, 10)}) {
    std::stringstream in(damaged);
    EXPECT_THROW(ReadCoastlineFile(in), std::runtime_error);
  }
}

}  // namespace
}  // namespace tletrack::cli
