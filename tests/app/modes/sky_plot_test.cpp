// The passes' sky plot as a person sees it in a browser: each pass's rise,
// summit and set where its azimuth and elevation put them on the dial, the
// horizon round the zenith, and the document's titles, legend and limits.
#include <gtest/gtest.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/browser.h"
#include "support/run_program.h"

namespace tletrack {
namespace {

using testing_support::ColourDistance;
using testing_support::CsvFields;
using testing_support::Lines;
using testing_support::ParseColour;
using testing_support::ProgramResult;
using testing_support::RenderInBrowser;
using testing_support::RunProgram;

const std::string kSample = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
const std::string kStation = std::string(TLETRACK_SAMPLE_DATA) + "/station.txt";
constexpr double kPi = 3.14159265358979323846;

// Named by the process too: another run of the tests may draw at the same time.
std::string PlotFile(const std::string& name) {
  return ::testing::TempDir() + name + "_" + std::to_string(::getpid()) + ".svg";
}

struct Plotted {
  ProgramResult run;
  pugi::xml_document doc;
};

Plotted Plot(const std::string& file, const std::vector<std::string>& args) {
  std::vector<std::string> words = {"--passes", "better", "keps",   kSample,
                                    "station",  kStation, "--plot", file};
  words.insert(words.end(), args.begin(), args.end());
  Plotted p;
  p.run = RunProgram(words);
  EXPECT_EQ(p.run.status, 0) << p.run.err;
  const pugi::xml_parse_result parsed = p.doc.load_file(file.c_str());
  EXPECT_TRUE(parsed) << file << ": " << parsed.description();
  return p;
}

pugi::xml_node Marker(const pugi::xml_document& doc, const std::string& name) {
  return doc.find_node([&](const pugi::xml_node& node) {
    return std::string(node.attribute("data-marker").value()) == name;
  });
}

// The azimuth at `time` from the station, by the ephemeris' look frame.
double AzimuthAt(const std::string& id, const std::string& time) {
  const auto lines = Lines(RunProgram({"--ephemeris", "better", "keps", kSample, "--select", id,
                                       "station", kStation, "--frame", "look", "--at", time})
                               .out);
  EXPECT_EQ(lines.size(), 2u);
  return lines.size() == 2 ? std::stod(CsvFields(lines[1])[5]) : 0;
}

TEST(SkyPlot, PassMarkersStandAtTheirAzimuthAndElevationAndShowThere) {
  const std::string file = PlotFile("sky_markers");
  const Plotted p =
      Plot(file, {"--select", "25544,28654", "--from", "2026-12-22T00:00:00Z", "--days", "0.5"});
  const auto rows = Lines(p.run.out);
  ASSERT_GE(rows.size(), 4u);
  // The horizon, centred on the zenith: the dial's scale.
  const pugi::xml_node horizon = Marker(p.doc, "horizon");
  ASSERT_TRUE(horizon);
  const double cx = horizon.attribute("cx").as_double(), cy = horizon.attribute("cy").as_double();
  const double radius = horizon.attribute("r").as_double();
  ASSERT_GT(radius, 100);
  // North up, east to the right, as a rotator's dial reads.
  auto x_of = [&](double az, double el) {
    return cx + radius * (90 - el) / 90 * std::sin(az * kPi / 180);
  };
  auto y_of = [&](double az, double el) {
    return cy - radius * (90 - el) / 90 * std::cos(az * kPi / 180);
  };
  const pugi::xml_node svg = p.doc.child("svg");
  const testing_support::Screenshot shot =
      RenderInBrowser(file, svg.attribute("width").as_int(), svg.attribute("height").as_int());
  ASSERT_GT(shot.width, 0);
  for (std::size_t n = 1; n < rows.size(); ++n) {
    // id,name,aos,aos_az,max_time,max_el,los,los_az,visible,status
    const auto f = CsvFields(rows[n]);
    const std::string suffix = f[0] + ":" + std::to_string(n);
    struct Expected {
      std::string marker;
      double az, el;
    };
    const Expected expected[] = {
        {"aos:" + suffix, std::stod(f[3]), 0},
        {"max:" + suffix, AzimuthAt(f[0], f[4]), std::stod(f[5])},
        {"los:" + suffix, std::stod(f[7]), 0},
    };
    for (const Expected& e : expected) {
      const pugi::xml_node marker = Marker(p.doc, e.marker);
      ASSERT_TRUE(marker) << e.marker;
      // Rise and set are the seconds at and just below the horizon: within
      // a pixel of it; the summit to its printed hundredths.
      EXPECT_NEAR(marker.attribute("cx").as_double(), x_of(e.az, e.el), 1.0) << e.marker;
      EXPECT_NEAR(marker.attribute("cy").as_double(), y_of(e.az, e.el), 1.0) << e.marker;
      // Seen there in its own colour, unless a later pass's marker lies on it.
      const testing_support::Rgb seen = shot.At(static_cast<int>(std::lround(x_of(e.az, e.el))),
                                                static_cast<int>(std::lround(y_of(e.az, e.el))));
      const testing_support::Rgb fill = ParseColour(marker.attribute("fill").value());
      EXPECT_LT(ColourDistance(seen, fill), 40) << e.marker;
    }
    // Its time beside it, hours and minutes.
    EXPECT_TRUE(p.doc.find_node([&](const pugi::xml_node& node) {
      return std::string(node.name()) == "text" &&
             std::string(node.text().get()) == f[2].substr(11, 5);
    })) << f[2];
  }
  // The title names the station and the window; the legend each pass.
  EXPECT_EQ(std::string(p.doc.child("svg").child("title").text().get()),
            "Passes over station, 2026-12-22T00:00:00Z to 2026-12-22T12:00:00Z");
  const auto first = CsvFields(rows[1]);
  const std::string legend = "1. " + first[1] + ", 2026-12-22, max " +
                             std::to_string(std::lround(std::stod(first[5]))) + "\xC2\xB0";
  EXPECT_TRUE(p.doc.find_node([&](const pugi::xml_node& node) {
    return std::string(node.text().get()) == legend;
  })) << legend;
  EXPECT_FALSE(p.doc.select_node("//circle[@class='min-el']"));
}

TEST(SkyPlot, MinimumElevationIsADashedRing) {
  const Plotted p = Plot(PlotFile("sky_min_el"),
                         {"--select", "25544", "--from", "2026-12-22T00:00:00Z", "--min-el", "30"});
  const pugi::xml_node ring = p.doc.select_node("//circle[@class='min-el']").node();
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring.attribute("stroke-dasharray"));
  const double radius = Marker(p.doc, "horizon").attribute("r").as_double();
  EXPECT_NEAR(ring.attribute("r").as_double(), radius * 60 / 90, 0.01);
  // Only the passes that climb to 30 degrees are listed and drawn.
  const std::size_t listed = Lines(p.run.out).size() - 1;
  EXPECT_EQ(p.doc.select_nodes("//*[starts-with(@data-marker, 'max:')]").size(), listed);
}

TEST(SkyPlot, VisiblePassesHaveTheirLitPartBolder) {
  const Plotted p = Plot(PlotFile("sky_visible"),
                         {"--select", "33591", "--from", "2026-12-22T00:00:00Z", "--visible"});
  ASSERT_GE(Lines(p.run.out).size(), 2u);
  const pugi::xml_node lit = p.doc.select_node("//path[@class='lit']").node();
  ASSERT_TRUE(lit);
  const pugi::xml_node line = p.doc.select_node("//path[@class='pass']").node();
  EXPECT_GT(lit.attribute("stroke-width").as_double(), line.attribute("stroke-width").as_double());
  // Without a visible pass nothing is bold.
  const Plotted dim =
      Plot(PlotFile("sky_dim"), {"--select", "25544", "--from", "2026-12-22T00:00:00Z"});
  EXPECT_FALSE(dim.doc.select_node("//path[@class='lit']"));
}

TEST(SkyPlot, LocalTimesLabelTheMarkers) {
  setenv("TZ", "America/New_York", 1);
  const Plotted p = Plot(PlotFile("sky_local"),
                         {"--select", "25544", "--from", "2026-12-22T00:00:00Z", "--local"});
  unsetenv("TZ");
  const auto rows = Lines(p.run.out);
  ASSERT_GE(rows.size(), 2u);
  const std::string aos = CsvFields(rows[1])[2];  // local, with its offset
  ASSERT_EQ(aos.substr(19), "-05:00");
  EXPECT_TRUE(p.doc.find_node([&](const pugi::xml_node& node) {
    return std::string(node.name()) == "text" &&
           std::string(node.text().get()) == aos.substr(11, 5);
  })) << aos;
}

TEST(SkyPlot, MoreThanTwelvePassesIsAnErrorThatSaysWhatToDo) {
  const std::string file = PlotFile("sky_too_many");
  std::filesystem::remove(file);
  const ProgramResult r = RunProgram({"--passes", "better", "keps", kSample, "station", kStation,
                                      "--from", "2026-12-22T00:00:00Z", "--plot", file});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("tletrack: too many passes to plot: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("(at most 12 in one picture; use --select or fewer --days)\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace tletrack
