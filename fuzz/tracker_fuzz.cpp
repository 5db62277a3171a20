// Any element set at any minutes since its epoch, through every tracker:
// no undefined behaviour, no endless loop, and no state kept between calls
// (the same evaluation twice, with another between, agrees bit for bit).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "tletrack.h"

namespace tletrack::fuzz {

namespace {
constexpr std::size_t kMostTimes = 8;
constexpr double kLongestClockMinutes = 1.0e15;

std::size_t TakeLine(const std::uint8_t* data, std::size_t size, std::size_t at,
                     std::string* line) {
  line->clear();
  while (at < size && data[at] != '\n') line->push_back(static_cast<char>(data[at++]));
  return at < size ? at + 1 : at;
}

void CopyLine(const std::string& line, char* text, std::size_t room) {
  const std::size_t n = line.size() < room - 1 ? line.size() : room - 1;
  std::memcpy(text, line.data(), n);
  text[n] = '\0';
}

// "0,360,1e300": what strtod reads from each comma-separated part.
std::vector<double> Minutes(const std::string& line) {
  std::vector<double> minutes;
  std::size_t start = 0;
  while (minutes.size() < kMostTimes && start <= line.size()) {
    const std::size_t comma = line.find(',', start);
    const std::string part =
        line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    minutes.push_back(std::strtod(part.c_str(), nullptr));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return minutes;
}

ZvSatelliteData Run(const ZvSatelliteData& parsed, int tracker, double tsince) {
  ZvSatelliteData record = parsed;
  record.tracker = tracker;
  record.DeltaT = tsince;
  record.iflag = 1;
  RunTracker(&record);
  return record;
}

// The propagation entry as the display calls it, at the clock time that
// many minutes after 1970 (where a clock time can hold it).
void RunAtClock(const ZvSatelliteData& parsed, int tracker, double minutes) {
  if (!(std::fabs(minutes) < kLongestClockMinutes)) return;
  ZvSatelliteData record = parsed;
  record.tracker = tracker;
  record.TimeT = static_cast<std::int64_t>(minutes * 60.0);
  record.iflag = 1;
  Viewpoint(&record);
}

// The trackers' documented bounds: beyond them the state is the invalid one.
constexpr double kLongestTsince = 1.0e9;     // minutes
constexpr double kFarthestDistance = 1.5e6;  // km from the Earth's centre

bool Finite(const ZvSatelliteData& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.xdot) &&
         std::isfinite(r.ydot) && std::isfinite(r.zdot);
}

// What every tracker promises of one evaluation.
const char* BoundsBroken(const ZvSatelliteData& r, double tsince) {
  if (!Finite(r)) return nullptr;
  if (!(std::fabs(tsince) <= kLongestTsince)) return "a state beyond the tsince bound";
  if (!EpochOnCalendar(r.year, r.KepDay)) return "a state for an epoch off the calendar";
  if (std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z) > kFarthestDistance) {
    return "a state beyond 1.5 million km";
  }
  return nullptr;
}

// Once decayed, never ok again farther from the epoch on the same side.
const char* DecayUndone(const std::vector<double>& minutes,
                        const std::vector<EvaluationStatus>& statuses) {
  for (std::size_t a = 0; a < minutes.size(); ++a) {
    if (statuses[a] != EvaluationStatus::decayed) continue;
    for (std::size_t b = 0; b < minutes.size(); ++b) {
      const bool farther = minutes[a] >= 0 ? minutes[b] > minutes[a] : minutes[b] < minutes[a];
      if (farther && statuses[b] == EvaluationStatus::ok) return "ok again after decayed";
    }
  }
  return nullptr;
}

// NaN results compare as bits, so that a NaN is the same NaN both times.
bool SameBits(const ZvSatelliteData& a, const ZvSatelliteData& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

const char* TrackerInput(const std::uint8_t* data, std::size_t size) {
  std::string minutes_line, line1, line2;
  std::size_t at = TakeLine(data, size, 0, &minutes_line);
  at = TakeLine(data, size, at, &line1);
  TakeLine(data, size, at, &line2);
  ZvSatelliteData parsed{};
  CopyLine(line1, parsed.text[0], sizeof parsed.text[0]);
  CopyLine(line2, parsed.text[1], sizeof parsed.text[1]);
  KepParser(&parsed);

  const std::vector<double> minutes = Minutes(minutes_line);
  for (int tracker = kTrackerSgp; tracker <= kTrackerSdp8; ++tracker) {
    std::vector<EvaluationStatus> statuses;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
      const ZvSatelliteData first = Run(parsed, tracker, minutes[i]);
      if (const char* broken = BoundsBroken(first, minutes[i])) return broken;
      statuses.push_back(StatusOf(first));
      // Another evaluation between the two: a deep-space one, whose terms
      // once lived in shared state.
      Run(parsed, kTrackerSdp4, minutes[(i + 1) % minutes.size()] + 1440.0);
      const ZvSatelliteData second = Run(parsed, tracker, minutes[i]);
      if (!SameBits(first, second)) return "the same evaluation twice gave different results";
      RunAtClock(parsed, tracker, minutes[i]);
    }
    // As the families choose them: SGP for any set, the near-earth or the
    // deep-space model of the others by period.
    const bool chosen =
        tracker == kTrackerSgp || tracker == parsed.tracker || tracker == parsed.tracker + 2;
    if (chosen) {
      if (const char* undone = DecayUndone(minutes, statuses)) return undone;
    }
  }
  return nullptr;
}

}  // namespace tletrack::fuzz

TLETRACK_FUZZ_ENTRY(TrackerInput)
