// Converts the packaged binned shoreline file (netCDF, polygons cut into
// 10-degree bins with coordinates relative to each bin) into the program's
// compact coastline file: whole rings again, joined across the bins.
//   coastline_converter BINNED.nc OUTPUT
#include <netcdf.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "output/coastline_file.h"

namespace {

using tletrack::cli::CoastRing;
using tletrack::cli::kCoastGridPerTenDegrees;

class NetcdfFile {
 public:
  explicit NetcdfFile(const std::string& path) {
    Check(nc_open(path.c_str(), NC_NOWRITE, &id_), path);
  }
  ~NetcdfFile() { nc_close(id_); }
  NetcdfFile(const NetcdfFile&) = delete;
  NetcdfFile& operator=(const NetcdfFile&) = delete;

  template <typename T>
  std::vector<T> Read(const char* name) const {
    int var = 0;
    Check(nc_inq_varid(id_, name, &var), name);
    int dims = 0;
    Check(nc_inq_varndims(id_, var, &dims), name);
    if (dims != 1) throw std::runtime_error(std::string(name) + " is not a list");
    int dim = 0;
    Check(nc_inq_vardimid(id_, var, &dim), name);
    size_t length = 0;
    Check(nc_inq_dimlen(id_, dim, &length), name);
    std::vector<T> values(length);
    if constexpr (sizeof(T) == 4) {
      Check(nc_get_var_int(id_, var, values.data()), name);
    } else if constexpr (sizeof(T) == 2) {
      Check(nc_get_var_short(id_, var, values.data()), name);
    } else {
      Check(nc_get_var_schar(id_, var, values.data()), name);
    }
    return values;
  }

 private:
  static void Check(int status, const std::string& what) {
    if (status != NC_NOERR) throw std::runtime_error(what + ": " + nc_strerror(status));
  }
  int id_ = -1;
};

constexpr int kBinSides = 4;  // a segment's side code past the four edges: it closes inside its bin
constexpr int kGroundingLineLevel = 6;

struct Segment {
  int polygon = 0;
  int level = 0;
  bool closed = false;
  std::vector<int32_t> x;
  std::vector<int32_t> y;
};

std::vector<Segment> ReadSegments(const NetcdfFile& file) {
  const int columns = file.Read<int32_t>("N_bins_in_360_longitude_range").at(0);
  const int rows = file.Read<int32_t>("N_bins_in_180_degree_latitude_range").at(0);
  if (columns != 36 || rows != 18) throw std::runtime_error("the bins are not 10 degrees wide");
  const auto first_segment = file.Read<int32_t>("Id_of_first_segment_in_a_bin");
  const auto bin_segments = file.Read<int16_t>("N_segments_in_a_bin");
  const auto packed = file.Read<int32_t>("Embedded_npts_levels_exit_entry_for_a_segment");
  const auto first_point = file.Read<int32_t>("Id_of_first_point_in_a_segment");
  const auto polygon = file.Read<int32_t>("Id_of_GSHHS_ID");
  const auto lon = file.Read<int16_t>("Relative_longitude_from_SW_corner_of_bin");
  const auto lat = file.Read<int16_t>("Relative_latitude_from_SW_corner_of_bin");
  std::vector<Segment> segments;
  for (size_t bin = 0; bin < first_segment.size(); ++bin) {
    // Bins run east from 0 deg longitude, row by row from the north.
    const int32_t west = static_cast<int32_t>(bin % columns) * kCoastGridPerTenDegrees;
    const int32_t south =
        static_cast<int32_t>(rows - 1 - static_cast<int>(bin) / columns) * kCoastGridPerTenDegrees;
    for (int k = 0; k < bin_segments.at(bin); ++k) {
      const size_t s = static_cast<size_t>(first_segment[bin] + k);
      const int32_t code = packed.at(s);
      Segment segment;
      segment.polygon = polygon.at(s);
      segment.level = (code >> 6) & 7;
      // Antarctica comes twice: by its ice front and by its grounding line; the map shows the
      // ice shelves as land, as atlases do, so the grounding-line version is left out.
      if (segment.level == kGroundingLineLevel) continue;
      segment.closed = (code & 7) == kBinSides && ((code >> 3) & 7) == kBinSides;
      const int points = code >> 9;
      for (int p = 0; p < points; ++p) {
        const size_t i = static_cast<size_t>(first_point.at(s) + p);
        segment.x.push_back(west + static_cast<uint16_t>(lon.at(i)));
        segment.y.push_back(south + static_cast<uint16_t>(lat.at(i)));
      }
      segments.push_back(std::move(segment));
    }
  }
  return segments;
}

constexpr int32_t kRound = 36 * kCoastGridPerTenDegrees;

int32_t Wrapped(int32_t x) { return ((x % kRound) + kRound) % kRound; }

void Append(CoastRing& ring, const Segment& segment) {
  for (size_t i = 0; i < segment.x.size(); ++i) {
    const bool repeats = !ring.x.empty() && Wrapped(ring.x.back()) == Wrapped(segment.x[i]) &&
                         ring.y.back() == segment.y[i];
    if (!repeats) {
      ring.x.push_back(segment.x[i]);
      ring.y.push_back(segment.y[i]);
    }
  }
}

// Keeps a ring continuous in longitude, starts it in (-180, 180] and marks one
// that goes round the globe.
void Unwrap(CoastRing& ring) {
  for (size_t i = 1; i < ring.x.size(); ++i) {
    int32_t step = Wrapped(ring.x[i] - ring.x[i - 1]);
    if (step > kRound / 2) step -= kRound;
    ring.x[i] = ring.x[i - 1] + step;
  }
  int32_t closing = Wrapped(ring.x.front() - ring.x.back());
  if (closing > kRound / 2) closing -= kRound;
  ring.round_the_pole = ring.x.back() + closing != ring.x.front();
  const int32_t shift = ring.x.front() > kRound / 2 ? -kRound : 0;
  for (int32_t& x : ring.x) x += shift;
}

std::vector<CoastRing> JoinRings(const std::vector<Segment>& segments) {
  std::vector<CoastRing> rings;
  // Where each open segment of each polygon starts, so that a ring can be followed bin to bin.
  std::multimap<std::tuple<int, int32_t, int32_t>, size_t> starts;
  for (size_t s = 0; s < segments.size(); ++s) {
    const Segment& segment = segments[s];
    if (segment.closed) {
      CoastRing ring;
      ring.level = segment.level;
      Append(ring, segment);
      if (ring.x.size() > 1 && ring.x.back() == ring.x.front() && ring.y.back() == ring.y.front()) {
        ring.x.pop_back();
        ring.y.pop_back();
      }
      rings.push_back(std::move(ring));
    } else {
      starts.emplace(std::make_tuple(segment.polygon, Wrapped(segment.x[0]), segment.y[0]), s);
    }
  }
  std::vector<bool> used(segments.size(), false);
  for (size_t s = 0; s < segments.size(); ++s) {
    if (segments[s].closed || used[s]) continue;
    CoastRing ring;
    ring.level = segments[s].level;
    for (size_t at = s; !used[at];) {
      used[at] = true;
      Append(ring, segments[at]);
      const Segment& segment = segments[at];
      const auto key =
          std::make_tuple(segment.polygon, Wrapped(segment.x.back()), segment.y.back());
      auto [first, last] = starts.equal_range(key);
      auto next = first;
      while (next != last && used[next->second] && next->second != s) ++next;
      if (next == last) {
        throw std::runtime_error("polygon " + std::to_string(segment.polygon) +
                                 " does not close across its bins");
      }
      at = next->second;
    }
    if (Wrapped(ring.x.back()) == Wrapped(ring.x.front()) && ring.y.back() == ring.y.front()) {
      ring.x.pop_back();
      ring.y.pop_back();
    }
    rings.push_back(std::move(ring));
  }
  for (CoastRing& ring : rings) Unwrap(ring);
  return rings;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: coastline_converter BINNED.nc OUTPUT\n");
    return 2;
  }
  try {
    const NetcdfFile file(argv[1]);
    const std::vector<CoastRing> rings = JoinRings(ReadSegments(file));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    tletrack::cli::WriteCoastlineFile(out, rings);
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    size_t points = 0;
    for (const CoastRing& ring : rings) points += ring.x.size();
    std::printf("coastline_converter: %zu rings, %zu points\n", rings.size(), points);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "coastline_converter: %s\n", error.what());
    return 1;
  }
  return 0;
}
