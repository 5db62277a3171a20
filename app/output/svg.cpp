#include "output/svg.h"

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
