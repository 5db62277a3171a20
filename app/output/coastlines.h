// The land of the world map: the installed coastline rings in degrees, a
// point-in-land test and a land mask on a longitude-latitude grid.
#pragma once

#include <string>
#include <vector>

#include "output/coastline_file.h"

namespace tletrack::cli {

struct LonLat {
  double lon = 0;  // degrees east
  double lat = 0;  // degrees north
};

// One closed ring (the last point joins the first). Longitudes run on without
// a jump, so a ring crossing the 180 deg meridian leaves -180..180 on one side
// (west or east below says how far); a ring round a pole holds the pole's
// points that close it.
struct LandRing {
  int level = 1;  // odd: land (1 land, 3 island in a lake); even: water (2 lake, 4 pond)
  std::vector<LonLat> points;
  double west = 0, east = 0, south = 0, north = 0;
};

class Coastlines {
 public:
  explicit Coastlines(const std::vector<CoastRing>& rings);

  // Reads a coastline file; throws std::runtime_error naming the file when it cannot.
  static Coastlines Load(const std::string& path);

  const std::vector<LandRing>& Rings() const { return rings_; }

  // Whether the point is on land (inside an odd number of rings); lon in any turn.
  bool IsLand(double lat, double lon) const;

  // Row-major land mask, 1 for land: column i covers longitudes from
  // -180 + i * 360 / columns eastwards, row j latitudes from
  // 90 - j * 180 / rows southwards; each cell is judged at its centre.
  std::vector<unsigned char> LandMask(int columns, int rows) const;

 private:
  std::vector<LandRing> rings_;
};

// The installed coastline file: beside the program (the build tree), in
// ../share/tletrack from it (an installed tree), or where the build installed
// it. Throws std::runtime_error when none is there.
std::string FindCoastlineFile();

}  // namespace tletrack::cli
