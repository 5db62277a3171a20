#include "output/coastlines.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tletrack::cli {
namespace {

constexpr double kDegreesPerStep = 10.0 / kCoastGridPerTenDegrees;

// The shifts by whole turns that bring part of a ring into -180..180.
std::vector<double> TurnsOnMap(const LandRing& ring) {
  std::vector<double> shifts;
  for (double shift : {-360.0, 0.0, 360.0}) {
    if (ring.east + shift > -180 && ring.west + shift < 180) shifts.push_back(shift);
  }
  return shifts;
}

// Longitudes where the ring's edges cross the parallel, shifted by `shift`.
void Crossings(const LandRing& ring, double lat, double shift, std::vector<double>& out) {
  const std::vector<LonLat>& p = ring.points;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].lat > lat) != (p[j].lat > lat)) {
      const double t = (lat - p[j].lat) / (p[i].lat - p[j].lat);
      out.push_back(p[j].lon + t * (p[i].lon - p[j].lon) + shift);
    }
  }
}

}  // namespace

Coastlines::Coastlines(const std::vector<CoastRing>& rings) {
  rings_.reserve(rings.size());
  for (const CoastRing& source : rings) {
    LandRing ring;
    ring.level = source.level;
    for (size_t i = 0; i < source.x.size(); ++i) {
      ring.points.push_back({source.x[i] * kDegreesPerStep, source.y[i] * kDegreesPerStep - 90});
    }
    if (source.round_the_pole && !ring.points.empty()) {
      // Begun at its westernmost meridian, the ring closes through the pole
      // along the map's edges, where a drawn outline is not seen.
      std::size_t start = 0;
      for (std::size_t i = 0; i < ring.points.size(); ++i) {
        if (std::remainder(ring.points[i].lon, 360.0) <
            std::remainder(ring.points[start].lon, 360.0)) {
          start = i;
        }
      }
      std::rotate(ring.points.begin(), ring.points.begin() + static_cast<std::ptrdiff_t>(start),
                  ring.points.end());
      double previous = std::remainder(ring.points.front().lon, 360.0);
      for (LonLat& point : ring.points) {
        point.lon = previous + std::remainder(point.lon - previous, 360.0);
        previous = point.lon;
      }
      double mean_lat = 0;
      for (const LonLat& point : ring.points) mean_lat += point.lat;
      const double pole = mean_lat < 0 ? -90.0 : 90.0;
      ring.points.push_back({ring.points.back().lon, pole});
      ring.points.push_back({ring.points.front().lon, pole});
    }
    if (ring.points.empty()) continue;
    const auto [west, east] =
        std::minmax_element(ring.points.begin(), ring.points.end(),
                            [](const LonLat& a, const LonLat& b) { return a.lon < b.lon; });
    const auto [south, north] =
        std::minmax_element(ring.points.begin(), ring.points.end(),
                            [](const LonLat& a, const LonLat& b) { return a.lat < b.lat; });
    ring.west = west->lon;
    ring.east = east->lon;
    ring.south = south->lat;
    ring.north = north->lat;
    rings_.push_back(std::move(ring));
  }
}

Coastlines Coastlines::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the coastline file " + path);
  try {
    return Coastlines(ReadCoastlineFile(in));
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(path + ": " + error.what());
  }
}

bool Coastlines::IsLand(double lat, double lon) const {
  lon = std::remainder(lon, 360.0);
  bool inside = false;
  std::vector<double> crossings;
  for (const LandRing& ring : rings_) {
    if (lat < ring.south || lat > ring.north) continue;
    for (double shift : {-360.0, 0.0, 360.0}) {
      if (lon < ring.west + shift || lon > ring.east + shift) continue;
      crossings.clear();
      Crossings(ring, lat, shift, crossings);
      for (double x : crossings) inside ^= x > lon;
    }
  }
  return inside;
}

std::vector<unsigned char> Coastlines::LandMask(int columns, int rows) const {
  if (columns <= 0 || rows <= 0) throw std::invalid_argument("a land mask needs cells");
  std::vector<unsigned char> mask(static_cast<size_t>(columns) * rows, 0);
  std::vector<std::vector<double>> shifts;
  shifts.reserve(rings_.size());
  for (const LandRing& ring : rings_) shifts.push_back(TurnsOnMap(ring));
  std::vector<double> crossings;
  for (int row = 0; row < rows; ++row) {
    const double lat = 90 - (row + 0.5) * 180.0 / rows;
    crossings.clear();
    for (size_t r = 0; r < rings_.size(); ++r) {
      if (lat < rings_[r].south || lat > rings_[r].north) continue;
      for (double shift : shifts[r]) Crossings(rings_[r], lat, shift, crossings);
    }
    std::sort(crossings.begin(), crossings.end());
    // Between the first and second crossing, the third and fourth, ... lies land.
    size_t next = 0;
    bool land = false;
    for (int column = 0; column < columns; ++column) {
      const double lon = -180 + (column + 0.5) * 360.0 / columns;
      while (next < crossings.size() && crossings[next] < lon) {
        land = !land;
        ++next;
      }
      mask[static_cast<size_t>(row) * columns + column] = land ? 1 : 0;
    }
  }
  return mask;
}

std::string FindCoastlineFile() {
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    candidates.push_back(program.parent_path() / "coastlines.bin");
    candidates.push_back(program.parent_path().parent_path() / "share/tletrack/coastlines.bin");
  }
#ifdef TLETRACK_COASTLINES_INSTALLED
  candidates.emplace_back(TLETRACK_COASTLINES_INSTALLED);
#endif
  for (const fs::path& candidate : candidates) {
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  throw std::runtime_error("the coastline file coastlines.bin is not installed beside the program");
}

}  // namespace tletrack::cli
