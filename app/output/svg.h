// The pieces the pictures are written with: escaped text, coordinates,
// paths, and the document around them. The SVG stands alone: no script,
// no outside reference, so that any viewer shows it as it is.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tletrack::cli {

// Text for element content and attribute values, with &, <, > and both
// quotes as references; control characters (not allowed in XML) dropped.
std::string XmlEscaped(std::string_view text);

// A coordinate with at most `decimals` decimals, trailing zeros dropped,
// never "-0".
std::string SvgNumber(double value, int decimals = 2);

// "M x y L x y ..." through the points, "Z" at the end when closed.
using SvgPoint = std::pair<double, double>;
std::string SvgPath(const std::vector<SvgPoint>& points, bool closed);

// An element's text: the document takes finished elements in drawing order.
class SvgDocument {
 public:
  SvgDocument(int width, int height, std::string_view title);
  void Add(std::string element);
  // The whole document, ending with a line end.
  std::string Text() const;

 private:
  int width_, height_;
  std::string title_;
  std::vector<std::string> elements_;
};

// Puts each text label beside its marker where it covers no marker and no
// label placed before it, trying right, left, above and below in turn; when
// every place is taken it keeps the least crowded. Sizes are estimates from
// the font size: no font is measured.
class LabelPlacer {
 public:
  LabelPlacer(double width, double height) : width_(width), height_(height) {}
  // A marker of radius `r` at (x, y) that labels must leave visible.
  void TakeMarker(double x, double y, double r);
  // The <text> element of `text` beside the marker at (x, y); `attributes`
  // (fill, font-size ...) go into the element as they are.
  std::string Place(double x, double y, double r, const std::string& text, double font_size,
                    const std::string& attributes);

 private:
  struct Box {
    double x0, y0, x1, y1;
  };
  double Overlap(const Box& box) const;
  double width_, height_;
  std::vector<Box> taken_;
};

// Writes `text` to `path`; false with the reason in `error` when it cannot.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace tletrack::cli
