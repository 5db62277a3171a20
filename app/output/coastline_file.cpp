#include "output/coastline_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace tletrack::cli {
namespace {

constexpr std::array<char, 8> kMagic = {'T', 'L', 'C', 'O', 'A', 'S', 'T', '1'};
constexpr int16_t kEscape = std::numeric_limits<int16_t>::min();

void PutUnsigned(std::ostream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t GetUnsigned(std::istream& in, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const int c = in.get();
    if (c == std::char_traits<char>::eof()) {
      throw std::runtime_error("the coastline file is cut short");
    }
    value |= static_cast<uint32_t>(c) << (8 * i);
  }
  return value;
}

int32_t GetSigned32(std::istream& in) { return static_cast<int32_t>(GetUnsigned(in, 4)); }
int16_t GetSigned16(std::istream& in) { return static_cast<int16_t>(GetUnsigned(in, 2)); }

bool FitsStep(int64_t d) { return d > kEscape && d <= std::numeric_limits<int16_t>::max(); }

}  // namespace

void WriteCoastlineFile(std::ostream& out, const std::vector<CoastRing>& rings) {
  out.write(kMagic.data(), kMagic.size());
  PutUnsigned(out, static_cast<uint32_t>(rings.size()), 4);
  for (const CoastRing& ring : rings) {
    if (ring.x.size() != ring.y.size() || ring.x.empty()) {
      throw std::invalid_argument("a coastline ring needs as many x as y, and at least one point");
    }
    PutUnsigned(out, static_cast<uint32_t>(ring.level), 1);
    PutUnsigned(out, ring.round_the_pole ? 1u : 0u, 1);
    PutUnsigned(out, static_cast<uint32_t>(ring.x.size()), 4);
    PutUnsigned(out, static_cast<uint32_t>(ring.x[0]), 4);
    PutUnsigned(out, static_cast<uint32_t>(ring.y[0]), 4);
    for (size_t i = 1; i < ring.x.size(); ++i) {
      const int64_t dx = int64_t{ring.x[i]} - ring.x[i - 1];
      const int64_t dy = int64_t{ring.y[i]} - ring.y[i - 1];
      if (FitsStep(dx) && FitsStep(dy)) {
        PutUnsigned(out, static_cast<uint16_t>(dx), 2);
        PutUnsigned(out, static_cast<uint16_t>(dy), 2);
      } else {
        PutUnsigned(out, static_cast<uint16_t>(kEscape), 2);
        PutUnsigned(out, static_cast<uint32_t>(ring.x[i]), 4);
        PutUnsigned(out, static_cast<uint32_t>(ring.y[i]), 4);
      }
    }
  }
}

std::vector<CoastRing> ReadCoastlineFile(std::istream& in) {
  std::array<char, 8> magic{};
  in.read(magic.data(), magic.size());
  if (!in || magic != kMagic) throw std::runtime_error("not a tletrack coastline file");
  const uint32_t count = GetUnsigned(in, 4);
  std::vector<CoastRing> rings;
  for (uint32_t r = 0; r < count; ++r) {
    CoastRing ring;
    ring.level = static_cast<int>(GetUnsigned(in, 1));
    ring.round_the_pole = GetUnsigned(in, 1) != 0;
    const uint32_t points = GetUnsigned(in, 4);
    if (points == 0) throw std::runtime_error("the coastline file has an empty ring");
    // Each point takes at least four bytes: a count past what is left is damage, not a ring.
    ring.x.reserve(std::min<uint32_t>(points, 1u << 20));
    ring.y.reserve(std::min<uint32_t>(points, 1u << 20));
    ring.x.push_back(GetSigned32(in));
    ring.y.push_back(GetSigned32(in));
    for (uint32_t i = 1; i < points; ++i) {
      const int16_t dx = GetSigned16(in);
      if (dx == kEscape) {
        ring.x.push_back(GetSigned32(in));
        ring.y.push_back(GetSigned32(in));
      } else {
        const int16_t dy = GetSigned16(in);
        ring.x.push_back(ring.x.back() + dx);
        ring.y.push_back(ring.y.back() + dy);
      }
    }
    rings.push_back(std::move(ring));
  }
  return rings;
}

}  // namespace tletrack::cli
