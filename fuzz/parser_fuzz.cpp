// Element lines of any bytes: the parser must read only its two lines and
// give the same elements every time.
#include <cstring>

#include "fuzz_targets.h"
#include "tletrack.h"

namespace tletrack::fuzz {

namespace {
// The next line of the input (without its line end) into `text`, cut to fit.
std::size_t TakeLine(const std::uint8_t* data, std::size_t size, std::size_t at, char* text,
                     std::size_t room) {
  std::size_t n = 0;
  while (at < size && data[at] != '\n') {
    if (n + 1 < room) text[n++] = static_cast<char>(data[at]);
    ++at;
  }
  text[n] = '\0';
  return at < size ? at + 1 : at;
}

bool SameBits(const ZvSatelliteData& a, const ZvSatelliteData& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

const char* ParserInput(const std::uint8_t* data, std::size_t size) {
  ZvSatelliteData record{};
  const std::size_t second = TakeLine(data, size, 0, record.text[0], sizeof record.text[0]);
  TakeLine(data, size, second, record.text[1], sizeof record.text[1]);
  ZvSatelliteData again = record;
  KepParser(&record);
  KepParser(&again);
  if (!SameBits(record, again)) return "two parses of the same lines differ";
  if (record.tracker != kTrackerSgp4 && record.tracker != kTrackerSdp4)
    return "a tracker other than 1 or 2";
  if (record.sat_id < 0) return "a negative catalogue number, which names the Sun or the Moon";
  return nullptr;
}

}  // namespace tletrack::fuzz

TLETRACK_FUZZ_ENTRY(ParserInput)
