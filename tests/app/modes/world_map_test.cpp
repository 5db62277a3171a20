// The world map as a person sees it in a browser: land and sea where they
// are, the night opposite the Sun, markers where their coordinates put them,
// footprints that run across the 180-degree meridian and round a pole; and
// the document itself: well formed, escaped, markers findable by scripts.
#include <gtest/gtest.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/browser.h"
#include "support/run_program.h"

namespace tletrack {
namespace {

using testing_support::ColourDistance;
using testing_support::CsvFields;
using testing_support::Lines;
using testing_support::Luminance;
using testing_support::ParseColour;
using testing_support::ProgramResult;
using testing_support::RenderInBrowser;
using testing_support::Rgb;
using testing_support::RunProgram;
using testing_support::Screenshot;

const std::string kSample = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
const std::string kStation = std::string(TLETRACK_SAMPLE_DATA) + "/station.txt";
const std::string kCatalog = TLETRACK_CATALOG;
constexpr int kWidth = 1440, kHeight = 720;

double X(double lon) { return (lon + 180.0) / 360.0 * kWidth; }
double Y(double lat) { return (90.0 - lat) / 180.0 * kHeight; }

// Named by the process too: another run of the tests may draw at the same time.
std::string MapFile(const std::string& name) {
  return ::testing::TempDir() + name + "_" + std::to_string(::getpid()) + ".svg";
}

// Writes the map with `args` after --map FILE; the document, parsed.
pugi::xml_document Map(const std::string& file, const std::vector<std::string>& args) {
  std::vector<std::string> words = {"--map", file};
  words.insert(words.end(), args.begin(), args.end());
  const ProgramResult r = RunProgram(words);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(file.c_str());
  EXPECT_TRUE(parsed) << file << ": " << parsed.description();
  return doc;
}

pugi::xml_node Marker(const pugi::xml_document& doc, const std::string& name) {
  return doc.find_node([&](const pugi::xml_node& node) {
    return std::string(node.attribute("data-marker").value()) == name;
  });
}

struct Ground {
  double lat, lon;
};

// The sub-point of one object (or the Sun, the Moon) at `time`, from the ephemeris.
Ground SubPoint(const std::string& id, const std::string& time,
                const std::vector<std::string>& words = {}) {
  std::vector<std::string> args = {"--ephemeris", "better", "keps", kSample, "sun",     "moon",
                                   "--select",    "25544",  "--at", time,    "--frame", "geodetic"};
  args.insert(args.end(), words.begin(), words.end());
  if (id != "-1" && id != "-2") args[7] = id;
  for (const std::string& line : Lines(RunProgram(args).out)) {
    const std::vector<std::string> f = CsvFields(line);
    if (f[0] == id) return {std::stod(f[5]), std::stod(f[6])};
  }
  ADD_FAILURE() << "no ephemeris row for " << id;
  return {0, 0};
}

// The colour of a layer of the document, as it fills.
Rgb FillOf(const pugi::xml_document& doc, const char* xpath) {
  return ParseColour(doc.select_node(xpath).node().attribute("fill").value());
}

// The colour after the night's layers: each lays its colour at its opacity.
Rgb UnderNight(Rgb c, const pugi::xml_document& doc, int layers) {
  const pugi::xml_node night = doc.select_node("//path[@fill-opacity='0.3']").node();
  const Rgb n = ParseColour(night.attribute("fill").value());
  for (int i = 0; i < layers; ++i) {
    c = {static_cast<int>(c.r * 0.7 + n.r * 0.3), static_cast<int>(c.g * 0.7 + n.g * 0.3),
         static_cast<int>(c.b * 0.7 + n.b * 0.3)};
  }
  return c;
}

TEST(WorldMap, MarkersStandWhereTheirCoordinatesPutThemAndShowThere) {
  const std::string time = "2026-12-22T12:00:00Z";
  const std::string file = MapFile("map_markers");
  const pugi::xml_document doc = Map(file, {"keps", kSample, "station", kStation, "better", "moon",
                                            "--select", "25544", "--clock", time});
  const pugi::xml_node svg = doc.child("svg");
  EXPECT_EQ(svg.attribute("width").as_int(), kWidth);
  EXPECT_EQ(svg.attribute("height").as_int(), kHeight);
  // Nothing that runs or fetches.
  EXPECT_FALSE(doc.select_node("//script"));
  EXPECT_FALSE(doc.select_node("//*[@href]"));

  double station_lat = 0, station_lon = 0;
  std::ifstream(kStation) >> station_lat >> station_lon;
  struct Expected {
    std::string marker;
    Ground at;
  };
  const Expected markers[] = {
      {"station:station", {station_lat, station_lon}},
      {"object:25544", SubPoint("25544", time)},
      {"sun", SubPoint("-1", time)},
      {"moon", SubPoint("-2", time)},
  };
  const Screenshot shot = RenderInBrowser(file, kWidth, kHeight);
  ASSERT_EQ(shot.width, kWidth);
  for (const Expected& e : markers) {
    const pugi::xml_node marker = Marker(doc, e.marker);
    ASSERT_TRUE(marker) << e.marker;
    const double x = marker.attribute("cx").as_double(), y = marker.attribute("cy").as_double();
    EXPECT_NEAR(x, X(e.at.lon), 0.6) << e.marker;
    EXPECT_NEAR(y, Y(e.at.lat), 0.6) << e.marker;
    // Seen there in the marker's own colour.
    const Rgb seen = shot.At(static_cast<int>(X(e.at.lon)), static_cast<int>(Y(e.at.lat)));
    const Rgb fill = ParseColour(marker.attribute("fill").value());
    EXPECT_LT(ColourDistance(seen, fill), 30) << e.marker;
  }
}

TEST(WorldMap, ShowsLandAndSeaAndTheNightOppositeTheSun) {
  const std::string time = "2026-12-22T12:00:00Z";
  const std::string file = MapFile("map_land");
  // A single short track keeps lines away from the places looked at.
  const pugi::xml_document doc =
      Map(file, {"keps", kSample, "--select", "25544", "--track", "1", "--clock", time});
  const Rgb sea = FillOf(doc, "/svg/rect");
  const Rgb land = FillOf(doc, "/svg/path[1]");
  ASSERT_GT(ColourDistance(sea, land), 60);
  const Screenshot shot = RenderInBrowser(file, kWidth, kHeight);
  ASSERT_EQ(shot.width, kWidth);
  struct Place {
    const char* name;
    double lat, lon;
    bool land;
    int night_layers;  // 0 day, 1 twilight, 2 night
  };
  const Place places[] = {
      {"Sahara", 23, 10, true, 0},
      {"central Brazil", -10, -50, true, 0},
      {"South Atlantic", -30, -15, false, 0},
      {"Indian Ocean", -30, 70, false, 0},
      {"central Australia at 21 h", -25, 134, true, 2},
      {"North Pacific at night", 30, -160, false, 2},
  };
  for (const Place& p : places) {
    const Rgb seen = shot.Around(X(p.lon), Y(p.lat));
    const Rgb as_land = UnderNight(land, doc, p.night_layers);
    const Rgb as_sea = UnderNight(sea, doc, p.night_layers);
    EXPECT_LT(ColourDistance(seen, p.land ? as_land : as_sea), 24) << p.name;
    EXPECT_LT(ColourDistance(seen, p.land ? as_land : as_sea),
              ColourDistance(seen, p.land ? as_sea : as_land))
        << p.name;
  }
  // Along the equator in the evening the Sun sets, twilight follows, then the night.
  const Ground sun_at = SubPoint("-1", time);
  for (const auto& [altitude, layers] : {std::pair{4.0, 0}, {-3.0, 1}, {-10.0, 2}}) {
    const double degree = 3.14159265358979323846 / 180;
    const double hour = std::acos(std::sin(altitude * degree) / std::cos(sun_at.lat * degree));
    const Rgb seen = shot.Around(X(std::remainder(sun_at.lon + hour / degree, 360.0)), Y(0));
    int best = -1, best_distance = 1 << 20;
    for (int n = 0; n <= 2; ++n) {
      const int d = std::min(ColourDistance(seen, UnderNight(land, doc, n)),
                             ColourDistance(seen, UnderNight(sea, doc, n)));
      if (d < best_distance) best = n, best_distance = d;
    }
    EXPECT_EQ(best, layers) << "Sun at " << altitude << " degrees";
  }
  // Opposite the Sun it is dark.
  const Ground sun = SubPoint("-1", time);
  const Rgb antisolar = shot.Around(X(sun.lon + (sun.lon > 0 ? -180 : 180)), Y(-sun.lat));
  EXPECT_LT(Luminance(antisolar), 0.6 * Luminance(sea));
  const Rgb subsolar = shot.Around(X(sun.lon) + 30, Y(sun.lat));
  EXPECT_GT(Luminance(subsolar), 0.9 * Luminance(sea));
}

// The first row of the ephemeris over a day at which `wanted` holds.
std::optional<std::pair<std::string, Ground>> FirstTime(const std::string& id,
                                                        bool (*wanted)(const Ground&)) {
  const ProgramResult r = RunProgram(
      {"--ephemeris", "better", "keps", kSample, "--select", id, "--from", "2026-12-22T00:00:00Z",
       "--to", "2026-12-23T00:00:00Z", "--step", "60", "--frame", "geodetic"});
  for (const std::string& line : Lines(r.out)) {
    const std::vector<std::string> f = CsvFields(line);
    if (f[0] != id) continue;
    const Ground g{std::stod(f[5]), std::stod(f[6])};
    if (wanted(g)) return std::make_pair(f[3], g);
  }
  return std::nullopt;
}

// How much a place changes between the map and the same map without footprints.
struct FootprintSeen {
  Screenshot with, without;
  int Tint(double lat, double lon) const {
    const double wrapped = std::remainder(lon, 360.0);
    return ColourDistance(with.Around(X(wrapped), Y(lat)), without.Around(X(wrapped), Y(lat)));
  }
};

FootprintSeen RenderFootprint(const std::string& id, const std::string& time,
                              const std::string& name) {
  FootprintSeen seen;
  for (const bool footprint : {true, false}) {
    const std::string file = MapFile(name + (footprint ? "_with" : "_without"));
    // Seen from nowhere at 90 degrees: no footprint at all.
    Map(file, {"keps", kSample, "better", "--select", id, "--track", "1", "--clock", time,
               "--min-el", footprint ? "0" : "90"});
    (footprint ? seen.with : seen.without) = RenderInBrowser(file, kWidth, kHeight);
  }
  return seen;
}

TEST(WorldMap, FootprintRunsAcrossTheDateLineAndRoundAPole) {
  // The ISS just west of the 180-degree meridian: its footprint, some 20
  // degrees across, goes on at the map's other edge.
  const auto iss = FirstTime(
      "25544", [](const Ground& g) { return g.lon > 172 && g.lon < 177 && std::fabs(g.lat) < 35; });
  ASSERT_TRUE(iss);
  const FootprintSeen near_date_line = RenderFootprint("25544", iss->first, "map_date_line");
  ASSERT_EQ(near_date_line.with.width, kWidth);
  const Ground at = iss->second;
  // West of it, below the whole name written at the marker's left.
  EXPECT_GT(near_date_line.Tint(at.lat - 6, at.lon - 10), 12);
  EXPECT_GT(near_date_line.Tint(at.lat, at.lon + 12), 12) << "east of the meridian";
  EXPECT_LT(near_date_line.Tint(at.lat, at.lon + 45), 5);
  EXPECT_LT(near_date_line.Tint(at.lat, at.lon - 45), 5);

  // A GPS satellite far south sees the South Pole: its footprint covers
  // every meridian there, and not the far north.
  const auto gps = FirstTime("41328", [](const Ground& g) { return g.lat < -40; });
  ASSERT_TRUE(gps);
  const FootprintSeen round_pole = RenderFootprint("41328", gps->first, "map_pole");
  ASSERT_EQ(round_pole.with.width, kWidth);
  for (const double lon : {-170.0, -90.0, 0.0, 90.0, 170.0}) {
    EXPECT_GT(round_pole.Tint(-86, lon), 12) << lon;
  }
  EXPECT_LT(round_pole.Tint(60, gps->second.lon), 5);
}

TEST(WorldMap, ManyObjectsGetMarkersOnlyUnlessTracksAreAskedFor) {
  const std::string file = MapFile("map_many");
  const std::vector<std::string> common = {"keps", kCatalog, "better", "--clock",
                                           "2018-01-21T00:00:00Z"};
  const pugi::xml_document many = Map(file, common);
  const auto objects = many.select_nodes("//*[starts-with(@data-marker, 'object:')]");
  EXPECT_GT(objects.size(), 900u);
  EXPECT_FALSE(many.select_node("//path[@class='tracks-ahead']"));
  EXPECT_FALSE(many.select_node("//path[@class='footprints']"));
  std::vector<std::string> tracked = common;
  tracked.insert(tracked.end(), {"--track", "5"});
  const pugi::xml_document with_tracks = Map(file, tracked);
  EXPECT_TRUE(with_tracks.select_node("//path[@class='tracks-ahead']"));
  // A few objects get their tracks without asking.
  std::vector<std::string> few = common;
  few.insert(few.end(), {"--select", "25544,33591"});
  const pugi::xml_document few_doc = Map(file, few);
  EXPECT_EQ(few_doc.select_nodes("//*[starts-with(@data-marker, 'object:')]").size(), 2u);
  EXPECT_TRUE(few_doc.select_node("//path[@class='tracks-ahead']"));
}

TEST(WorldMap, EscapesNamesAndStaysWellFormed) {
  const std::string folder =
      ::testing::TempDir() + "tletrack_map_names_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string station = folder + "o'r&<b>\"q\".txt";
  const std::string keps = folder + "map_names.tle";
  {
    std::ofstream(station) << "-33.9 18.4 10\n";
    std::ifstream sample(kSample);
    std::string lines[3];
    for (std::string& line : lines) std::getline(sample, line);
    std::ofstream(keps) << "A&B <\"X'\">\n" << lines[1] << "\n" << lines[2] << "\n";
  }
  const std::string file = MapFile("map_names");
  const pugi::xml_document doc =
      Map(file, {"keps", keps, "station", station, "--clock", "2026-12-22T03:00:00Z"});
  EXPECT_TRUE(Marker(doc, "station:o'r&<b>\"q\""));
  EXPECT_TRUE(Marker(doc, "object:25544"));
  EXPECT_TRUE(doc.find_node([](const pugi::xml_node& node) {
    return std::string(node.name()) == "text" && std::string(node.text().get()) == "A&B <\"X'\">";
  }));
  std::remove(station.c_str());
  std::remove(keps.c_str());
}

TEST(WorldMap, RefusesSizesItCannotDraw) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--map", "x.svg", "keps", kSample, "--size", "1000x700"},
       "tletrack: invalid --size '1000x700' (expected WxH with the width twice the height, "
       "180x90 to 8000x4000)\n"},
      {{"--map", "x.svg", "keps", kSample, "--track", "0"},
       "tletrack: invalid --track '0' (expected minutes above 0, at most 10080)\n"},
      {{"--passes", "keps", kSample, "station", kStation, "--size", "720x360"},
       "tletrack: --size is not an option of --passes (it serves --map)\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = RunProgram(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
  }
}

TEST(WorldMap, TitleGivesTheClockTimeInUtcOrWithLocalInTheLocalZone) {
  const std::string file = MapFile("map_title");
  const std::vector<std::string> args = {"keps",  kSample,   "--select",
                                         "25544", "--clock", "2026-12-22T03:00:00Z"};
  EXPECT_EQ(std::string(Map(file, args).child("svg").child("title").text().get()),
            "tletrack world map at 2026-12-22T03:00:00Z");
  std::vector<std::string> local = args;
  local.push_back("--local");
  setenv("TZ", "Asia/Tokyo", 1);
  const pugi::xml_document doc = Map(file, local);
  unsetenv("TZ");
  EXPECT_EQ(std::string(doc.child("svg").child("title").text().get()),
            "tletrack world map at 2026-12-22T12:00:00+09:00");
}

TEST(WorldMap, DrawsAtTheAskedSize) {
  const std::string file = MapFile("map_small");
  const pugi::xml_document doc =
      Map(file, {"keps", kSample, "station", kStation, "--select", "25544", "--size", "720x360",
                 "--clock", "2026-12-22T12:00:00Z"});
  EXPECT_EQ(doc.child("svg").attribute("width").as_int(), 720);
  EXPECT_EQ(doc.child("svg").attribute("height").as_int(), 360);
  double lat = 0, lon = 0;
  std::ifstream(kStation) >> lat >> lon;
  const pugi::xml_node marker = Marker(doc, "station:station");
  EXPECT_NEAR(marker.attribute("cx").as_double(), X(lon) / 2, 0.6);
  EXPECT_NEAR(marker.attribute("cy").as_double(), Y(lat) / 2, 0.6);
}

}  // namespace
}  // namespace tletrack
