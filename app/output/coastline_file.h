// The program's compact coastline file: the land polygons the build converts
// from the packaged shoreline data, read back by the map views.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace tletrack::cli {

// Coordinates on the source's grid: 65535 steps per 10 degrees, x east from
// 0 deg longitude, y north from the south pole. Consecutive points of a ring
// never step more than half the globe; a ring may leave 0..360 deg to stay
// continuous.
inline constexpr int32_t kCoastGridPerTenDegrees = 65535;

struct CoastRing {
  // 1 land, 2 lake, 3 island in a lake, 4 pond on such an island.
  int level = 1;
  // A ring that goes once round the globe in longitude (Antarctica) and
  // closes through the pole on its side of the equator.
  bool round_the_pole = false;
  std::vector<int32_t> x;
  std::vector<int32_t> y;
};

// Writes the rings little-endian; first points absolute, the rest as 16-bit
// steps with an escape to an absolute point for longer steps.
void WriteCoastlineFile(std::ostream& out, const std::vector<CoastRing>& rings);

// Reads what WriteCoastlineFile wrote; throws std::runtime_error when the
// stream is not such a file or is cut short.
std::vector<CoastRing> ReadCoastlineFile(std::istream& in);

}  // namespace tletrack::cli
