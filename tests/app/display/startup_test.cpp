#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "display/startup.h"
#include "support/temp_file.h"
#include "tletrack.h"

namespace tletrack::display {
namespace {

using testing_support::TempFile;
using testing_support::TextStream;

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c = 0; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

const char kTwoSets[] =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   26355.89808844  .00002078  00000-0  38550-4 0  9992\n"
    "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614\n"
    "(ALIAS ONLY)\n"
    "1 20580U 90037B   26355.43993022  .00000491  00000-0  19169-4 0  9991\n"
    "2 20580  28.4708  11.7463 0002625 356.7372 136.7243 15.08965836323135\n";

TEST(ReadKepsTest, SaysWhatItReadsAndCleansTheNames) {
  const TempFile keps(kTwoSets, ".tle");
  const TextStream out("");
  std::vector<ZvSatelliteData> Keps;
  std::string error;
  ASSERT_TRUE(ReadKeps(keps.path(), out.get(), &Keps, &error)) << error;
  EXPECT_EQ(Contents(out.get()), " Reading Keplerian data from " + keps.path() + "\n");
  ASSERT_EQ(Keps.size(), 2u);
  EXPECT_STREQ(Keps[0].name, "ISS");
  EXPECT_STREQ(Keps[1].name, "");  // a name that begins with a parenthesis
  EXPECT_EQ(std::string(Keps[1].text[0]).substr(0, 7), "1 20580");
}

TEST(ReadKepsTest, AnElementFileThatCannotBeOpenedIsAnErrorBeforeAnyMessage) {
  const TextStream out("");
  std::vector<ZvSatelliteData> Keps;
  std::string error;
  EXPECT_FALSE(ReadKeps("/nonexistent/keps.dat", out.get(), &Keps, &error));
  EXPECT_EQ(error, "cannot open element file '/nonexistent/keps.dat': No such file or directory");
  EXPECT_EQ(Contents(out.get()), "");
}

TEST(ReadKepsTest, KeepsTheSelectedSetsAndRefusesAFileWithoutSets) {
  const TempFile keps(kTwoSets, ".tle");
  const TextStream out("");
  std::vector<ZvSatelliteData> Keps;
  std::string error;
  ASSERT_TRUE(ReadKeps(keps.path(), out.get(), &Keps, &error, "(alias*")) << error;
  ASSERT_EQ(Keps.size(), 1u) << "matched against the name as read, before cleaning";
  EXPECT_EQ(std::string(Keps[0].text[0]).substr(0, 7), "1 20580");
  Keps.clear();
  EXPECT_FALSE(ReadKeps(keps.path(), out.get(), &Keps, &error, "99999"));
  EXPECT_EQ(error, "no element set in '" + keps.path() + "' matches --select '99999'");
  const TempFile empty("");
  EXPECT_FALSE(ReadKeps(empty.path(), out.get(), &Keps, &error));
  EXPECT_EQ(error, "no element sets in '" + empty.path() + "' (the file is empty)");
}

TEST(FindStationTest, ReadsANamedStationInRadiansWithoutAsking) {
  const TempFile file("52.0 -1.5 100\n");
  const TextStream in("");
  const TextStream out("");
  std::string name = file.path();
  Station station;
  std::string error;
  ASSERT_TRUE(FindStation(&name, in.get(), out.get(), &station, &error)) << error;
  EXPECT_NEAR(station.latitude, 0.9075712, 5e-8);
  EXPECT_NEAR(station.longitude, -0.0261799, 5e-8);
  EXPECT_EQ(Contents(out.get()), "");
}

TEST(FindStationTest, AsksUntilAFileOpensWhenNoneOrAMissingOneIsNamed) {
  const TempFile file("10 20 0");
  for (const std::string& named : {std::string(), std::string("/nonexistent/station")}) {
    const TextStream in("/nonexistent/other\r\n\n" + file.path() + "\n");
    const TextStream out("");
    std::string name = named;
    Station station;
    std::string error;
    ASSERT_TRUE(FindStation(&name, in.get(), out.get(), &station, &error)) << error;
    EXPECT_EQ(name, file.path());
    EXPECT_NEAR(station.latitude, 10 * 0.017453292519943295, 1e-15);
    const std::string prompt = " Type name of station file: ";
    EXPECT_EQ(Contents(out.get()), prompt + prompt + prompt);
  }
}

TEST(FindStationTest, TakesAFinalNameWithoutLineEnd) {
  const TempFile file("1 2 3");
  const TextStream in(file.path());
  const TextStream out("");
  std::string name;
  Station station;
  std::string error;
  EXPECT_TRUE(FindStation(&name, in.get(), out.get(), &station, &error)) << error;
}

TEST(FindStationTest, EndOfInputAtThePromptIsAnError) {
  const TextStream in("/nonexistent/station\n");
  const TextStream out("");
  std::string name;
  Station station;
  std::string error;
  EXPECT_FALSE(FindStation(&name, in.get(), out.get(), &station, &error));
  EXPECT_EQ(error, "no station file");
}

TEST(FindStationTest, AStationFileWithoutTwoNumbersOrWithABadLatitudeIsAnError) {
  for (const char* contents : {"52.0\n", "latitude 52\n", "91 0 0\n", "-90.5 0 0\n"}) {
    const TempFile file(contents);
    const TextStream in("");
    const TextStream out("");
    std::string name = file.path();
    Station station;
    std::string error;
    EXPECT_FALSE(FindStation(&name, in.get(), out.get(), &station, &error)) << contents;
    EXPECT_NE(error.find(file.path()), std::string::npos) << error;
    EXPECT_EQ(Contents(out.get()), "") << contents;
  }
}

TEST(FindStationTest, AStationFileThatIsADirectoryIsAnErrorThatSaysSo) {
  const std::string directory = TLETRACK_SAMPLE_DATA;
  const TextStream in("");
  const TextStream out("");
  std::string name = directory;
  Station station;
  std::string error;
  EXPECT_FALSE(FindStation(&name, in.get(), out.get(), &station, &error));
  EXPECT_EQ(error, "cannot read station file '" + directory + "': Is a directory");
  EXPECT_EQ(Contents(out.get()), "");
}

}  // namespace
}  // namespace tletrack::display
