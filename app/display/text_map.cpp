#include "display/text_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tletrack.h"

namespace tletrack::display {

namespace {
constexpr double kDegree = 1.0 / kDegreesPerRadian;  // radians
constexpr int kGreen = 2;
constexpr int kBlue = 1;
constexpr int kLightGray = 7;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;
constexpr int kWhite = 15;
constexpr int kFootprintPoints = 72;

// What a dot belongs to, the later the stronger: a cell takes the colour
// of its strongest dot.
enum Layer : unsigned char { kNone, kCoast, kFootprint, kTrack };

// Dots: two per cell across, four down.
struct Dots {
  int columns, rows;
  std::vector<unsigned char> layer;
  Dots(const MapSize& size)
      : columns(size.columns * 2),
        rows(size.rows * 4),
        layer(static_cast<std::size_t>(columns * rows), kNone) {}
  // x runs on past the map's edges and is wrapped round the globe.
  void Set(double x, double y, Layer what) {
    int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    if (iy < 0 || iy >= rows) return;
    ix = ((ix % columns) + columns) % columns;
    unsigned char& here = layer[static_cast<std::size_t>(iy * columns + ix)];
    here = std::max<unsigned char>(here, what);
  }
};

double X(double longitude, double columns) { return (longitude + 180.0) / 360.0 * columns; }
double Y(double latitude, double rows) { return (90.0 - latitude) / 180.0 * rows; }

// A line of points joined on the dots' grid, longitudes unwrapped so that a
// step across 180 degrees goes the short way.
void Polyline(Dots& dots, const std::vector<GroundPoint>& points, bool closed, Layer what) {
  if (points.empty()) return;
  const std::size_t count = points.size() + (closed ? 1 : 0);
  double last_x = X(points[0].longitude, dots.columns);
  double last_y = Y(points[0].latitude, dots.rows);
  dots.Set(last_x, last_y, what);
  for (std::size_t i = 1; i < count; ++i) {
    const GroundPoint& p = points[i % points.size()];
    const GroundPoint& q = points[(i - 1) % points.size()];
    double dx = (p.longitude - q.longitude) / 360.0 * dots.columns;
    dx -= std::round(dx / dots.columns) * dots.columns;
    const double dy = Y(p.latitude, dots.rows) - last_y;
    // The edges by which a ring round a pole closes through it are no coast.
    const bool along_pole = std::fabs(p.latitude) > 89.9 || std::fabs(q.latitude) > 89.9;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (!along_pole) {
      for (int s = 1; s <= steps; ++s) {
        dots.Set(last_x + dx * s / steps, last_y + dy * s / steps, what);
      }
    }
    last_x += dx;
    last_y += dy;
  }
}

// Braille patterns: the dot at (x, y) of a cell has this bit.
constexpr unsigned char kBrailleBit[4][2] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

std::string Braille(unsigned bits) {
  const unsigned code = 0x2800 + bits;
  std::string text;
  text += static_cast<char>(0xe0 | (code >> 12));
  text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
  text += static_cast<char>(0x80 | (code & 0x3f));
  return text;
}

// The Sun's elevation seen from a point, from the sub-solar point: the
// sine of the angle from the zenith's complement.
double SunSine(const GroundPoint& at, const GroundPoint& sun) {
  return std::sin(at.latitude * kDegree) * std::sin(sun.latitude * kDegree) +
         std::cos(at.latitude * kDegree) * std::cos(sun.latitude * kDegree) *
             std::cos((at.longitude - sun.longitude) * kDegree);
}

void Write(std::vector<MapCell>& cells, const MapSize& size, CellPlace at, const std::string& text,
           int foreground, int background_if_colours, bool colours) {
  int column = at.column;
  // A label that would run off the right edge ends at it instead.
  const int length = static_cast<int>(text.size());
  if (column + length > size.columns) column = size.columns - length;
  if (column < 0) column = 0;
  for (int i = 0; i < length && column + i < size.columns; ++i) {
    MapCell& cell = cells[static_cast<std::size_t>(at.row * size.columns + column + i)];
    cell.glyph = std::string(1, text[static_cast<std::size_t>(i)]);
    cell.foreground = colours ? foreground : kWhite;
    if (background_if_colours >= 0) cell.background = colours ? background_if_colours : 7;
  }
}
}  // namespace

MapSize FitMap(int columns, int rows) {
  MapSize size;
  if (columns < 4 || rows < 1) return size;
  if (columns <= 4 * rows) {
    size.columns = columns;
    size.rows = std::max(1, columns / 4);
  } else {
    size.rows = rows;
    size.columns = 4 * rows;
  }
  return size;
}

CellPlace CellOf(const GroundPoint& point, const MapSize& size) {
  CellPlace place;
  place.column = static_cast<int>(std::floor(X(point.longitude, size.columns)));
  place.row = static_cast<int>(std::floor(Y(point.latitude, size.rows)));
  place.column = std::clamp(place.column, 0, size.columns - 1);
  place.row = std::clamp(place.row, 0, size.rows - 1);
  return place;
}

double FootprintAngle(double distance, double radius, double min_elevation) {
  const double e = min_elevation * kDegree;
  if (!(distance > radius)) return 0;
  return (std::acos(radius * std::cos(e) / distance) - e) / kDegree;
}

std::vector<GroundPoint> Footprint(const GroundPoint& below, double distance, double radius,
                                   double min_elevation) {
  std::vector<GroundPoint> ring;
  const double angle = FootprintAngle(distance, radius, min_elevation) * kDegree;
  if (!(angle > 0)) return ring;
  const double lat = below.latitude * kDegree, lon = below.longitude * kDegree;
  for (int k = 0; k < kFootprintPoints; ++k) {
    const double bearing = 2.0 * std::numbers::pi * k / kFootprintPoints;
    // The point `angle` away along `bearing` on the sphere.
    const double s =
        std::sin(lat) * std::cos(angle) + std::cos(lat) * std::sin(angle) * std::cos(bearing);
    const double to_lat = std::asin(std::clamp(s, -1.0, 1.0));
    const double to_lon = lon + std::atan2(std::sin(bearing) * std::sin(angle) * std::cos(lat),
                                           std::cos(angle) - std::sin(lat) * std::sin(to_lat));
    ring.push_back({to_lat / kDegree, std::remainder(to_lon / kDegree, 360.0)});
  }
  return ring;
}

std::vector<MapCell> DrawMap(const MapScene& scene, const MapSize& size) {
  std::vector<MapCell> cells(static_cast<std::size_t>(size.columns * size.rows));
  if (cells.empty()) return cells;
  Dots dots(size);
  if (scene.braille) {
    for (const std::vector<GroundPoint>& ring : scene.coast) Polyline(dots, ring, true, kCoast);
  }
  Polyline(dots, scene.footprint, true, kFootprint);
  for (const std::vector<GroundPoint>& piece : scene.track) Polyline(dots, piece, false, kTrack);
  for (int row = 0; row < size.rows; ++row) {
    for (int column = 0; column < size.columns; ++column) {
      MapCell& cell = cells[static_cast<std::size_t>(row * size.columns + column)];
      const GroundPoint centre{90.0 - (row + 0.5) * 180.0 / size.rows,
                               -180.0 + (column + 0.5) * 360.0 / size.columns};
      if (scene.colours && SunSine(centre, scene.sun) < 0) cell.background = kBlue;
      unsigned bits = 0;
      unsigned char strongest = kNone;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
          const unsigned char what =
              dots.layer[static_cast<std::size_t>((row * 4 + y) * dots.columns + column * 2 + x)];
          if (what == kNone) continue;
          bits |= kBrailleBit[y][x];
          strongest = std::max(strongest, what);
        }
      }
      const bool land = !scene.land.empty() &&
                        scene.land[static_cast<std::size_t>(row * size.columns + column)] != 0;
      if (scene.braille) {
        if (bits != 0) cell.glyph = Braille(bits);
      } else if (strongest == kTrack) {
        cell.glyph = "*";
      } else if (strongest == kFootprint) {
        cell.glyph = "o";
      } else if (land) {
        cell.glyph = ".";
      }
      const int colour = strongest == kTrack           ? kLightCyan
                         : strongest == kFootprint     ? kYellow
                         : strongest == kCoast || land ? kGreen
                                                       : kLightGray;
      cell.foreground = scene.colours ? colour : kLightGray;
    }
  }
  Write(cells, size, CellOf(scene.station, size), "+", kLightRed, -1, scene.colours);
  // The cursor's object last, on top of the others.
  for (int pass = 0; pass < 2; ++pass) {
    for (const MapMarker& marker : scene.markers) {
      if (marker.highlighted != (pass == 1)) continue;
      Write(cells, size, CellOf(marker.where, size), marker.label, marker.highlighted ? 0 : kWhite,
            marker.highlighted ? 3 : -1, scene.colours);
    }
  }
  return cells;
}

}  // namespace tletrack::display
