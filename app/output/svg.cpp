#include "output/svg.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tletrack::cli {

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML 1.0 has no place for C0 controls other than tab and line ends.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        break;
    }
  }
  return out;
}

std::string SvgNumber(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  if (out == "-0") out = "0";
  return out;
}

std::string SvgPath(const std::vector<SvgPoint>& points, bool closed) {
  std::string d;
  d.reserve(points.size() * 14);
  for (std::size_t i = 0; i < points.size(); ++i) {
    d += i == 0 ? 'M' : 'L';
    d += SvgNumber(points[i].first, 1);
    d += ' ';
    d += SvgNumber(points[i].second, 1);
  }
  if (closed && !points.empty()) d += 'Z';
  return d;
}

SvgDocument::SvgDocument(int width, int height, std::string_view title)
    : width_(width), height_(height), title_(title) {}

void SvgDocument::Add(std::string element) { elements_.push_back(std::move(element)); }

std::string SvgDocument::Text() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width_) +
         "\" height=\"" + std::to_string(height_) + "\" viewBox=\"0 0 " + std::to_string(width_) +
         " " + std::to_string(height_) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n";
  out += "<title>" + XmlEscaped(title_) + "</title>\n";
  for (const std::string& element : elements_) {
    out += element;
    out += '\n';
  }
  out += "</svg>\n";
  return out;
}

void LabelPlacer::TakeMarker(double x, double y, double r) {
  taken_.push_back({x - r, y - r, x + r, y + r});
}

double LabelPlacer::Overlap(const Box& box) const {
  double area = 0;
  for (const Box& other : taken_) {
    const double w = std::min(box.x1, other.x1) - std::max(box.x0, other.x0);
    const double h = std::min(box.y1, other.y1) - std::max(box.y0, other.y0);
    if (w > 0 && h > 0) area += w * h;
  }
  // Outside the picture counts as covered.
  const double inside_w = std::min(box.x1, width_) - std::max(box.x0, 0.0);
  const double inside_h = std::min(box.y1, height_) - std::max(box.y0, 0.0);
  const double inside = std::max(0.0, inside_w) * std::max(0.0, inside_h);
  return area + (box.x1 - box.x0) * (box.y1 - box.y0) - inside;
}

std::string LabelPlacer::Place(double x, double y, double r, const std::string& text,
                               double font_size, const std::string& attributes) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const double w = 0.62 * font_size * static_cast<double>(characters);
  const double h = font_size;
  const double gap = r + 3;
  struct Candidate {
    double x0, y0;  // the label's box, top left
    bool end;       // anchored at its end (the text runs left of x)
  };
  const Candidate candidates[] = {
      {x + gap, y - h / 2, false},     {x - gap - w, y - h / 2, true}, {x + r, y - gap - h, false},
      {x - r - w, y - gap - h, true},  {x + r, y + gap, false},        {x - r - w, y + gap, true},
      {x + gap, y - h / 2 - h, false}, {x + gap, y + h / 2, false},
  };
  const Candidate* best = &candidates[0];
  double least = -1;
  for (const Candidate& c : candidates) {
    const double covered = Overlap({c.x0, c.y0, c.x0 + w, c.y0 + h});
    if (least < 0 || covered < least) {
      least = covered;
      best = &c;
    }
    if (covered == 0) break;
  }
  taken_.push_back({best->x0, best->y0, best->x0 + w, best->y0 + h});
  // The baseline sits a fifth of the size above the box's foot.
  return "<text x=\"" + SvgNumber(best->end ? best->x0 + w : best->x0) + "\" y=\"" +
         SvgNumber(best->y0 + 0.8 * h) + "\" font-size=\"" + SvgNumber(font_size) + "\"" +
         (best->end ? " text-anchor=\"end\"" : "") + " " + attributes + ">" + XmlEscaped(text) +
         "</text>";
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             std::fclose);
  if (!file) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
      std::fflush(file.get()) != 0) {
    *error = "cannot write '" + path + "': " + std::strerror(errno ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace tletrack::cli
