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

// Writes `text` to `path`; false with the reason in `error` when it cannot.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace tletrack::cli
