#include "output/svg.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tletrack::cli {
namespace {

TEST(Svg, EscapesEveryCharacterXmlGivesAMeaning) {
  EXPECT_EQ(XmlEscaped("A&B <\"x'\">"), "A&amp;B &lt;&quot;x&apos;&quot;&gt;");
  // Controls have no place in XML 1.0; UTF-8 passes whole.
  EXPECT_EQ(XmlEscaped(std::string("a\x01"
                                   "b\tc\xC3\xA9",
                                   7)),
            "ab\tc\xC3\xA9");
}

TEST(Svg, WritesNumbersShortAndNeverMinusZero) {
  EXPECT_EQ(SvgNumber(12.5), "12.5");
  EXPECT_EQ(SvgNumber(3.0), "3");
  EXPECT_EQ(SvgNumber(-0.001), "0");
  EXPECT_EQ(SvgNumber(2.345, 1), "2.3");
  EXPECT_EQ(SvgPath({{0, 0}, {10.26, 5}}, true), "M0 0L10.3 5Z");
}

struct Box {
  double x0, y0, x1, y1;
};

// The box a placed label takes, from its element and the placer's estimate.
Box BoxOf(const std::string& element, const std::string& text, double size) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(element, m, std::regex("x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"")));
  const double x = std::stod(m[1]), y = std::stod(m[2]);
  const double w = 0.62 * size * static_cast<double>(text.size());
  const bool end = element.find("text-anchor=\"end\"") != std::string::npos;
  return {end ? x - w : x, y - 0.8 * size, end ? x : x + w, y + 0.2 * size};
}

bool Overlap(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

TEST(Svg, LabelsOfCrowdedMarkersCoverNeitherMarkersNorEachOther) {
  LabelPlacer placer(400, 200);
  // Three markers in a row, close together, and one at the right edge.
  const double xs[] = {100, 115, 130, 395};
  for (const double x : xs) placer.TakeMarker(x, 100, 5);
  std::vector<Box> boxes;
  for (const double x : xs) {
    const std::string element = placer.Place(x, 100, 5, "NAME", 12, "fill=\"#000\"");
    EXPECT_NE(element.find(">NAME</text>"), std::string::npos);
    boxes.push_back(BoxOf(element, "NAME", 12));
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_GE(boxes[i].x0, 0);
    EXPECT_LE(boxes[i].x1, 400) << i;
    for (const double x : xs) EXPECT_FALSE(Overlap(boxes[i], {x - 5, 95, x + 5, 105})) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << i << j;
  }
}

}  // namespace
}  // namespace tletrack::cli
