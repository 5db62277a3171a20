/*
 * Turns the azimuths of a pass into rotctld commands that stay within the rotator's range.
 * NextRequest and Answered step through a fixed order: capabilities first, then position, and
 * pointing commands only once both are answered. The first answer sets the range and the second
 * the antenna's azimuth; together they decide which turn of 360 degrees a pass takes.
 */
#include "modes/rotator_client.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tletrack::cli {

namespace {
// Slack for the rounding of sums of whole turns, so that an azimuth right on a limit still counts
// as within it.
constexpr double kTolerance = 1e-6;  // degrees

// Takes one finite number with blanks around it and nothing more: "-180.00" passes, "180 deg" and
// an empty text fail. `value` is written only on success.
bool ParseDegrees(const std::string& text, double* value) {
  const char* start = text.c_str();
  while (*start == ' ' || *start == '\t') ++start;
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old error would reject a good
  // number.
  errno = 0;
  const double parsed = std::strtod(start, &end);
  if (end == start || errno != 0 || !std::isfinite(parsed) || std::fabs(parsed) > 1e6) {
    return false;
  }
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  *value = parsed;
  return true;
}

bool Within(double value, double low, double high) {
  return value >= low - kTolerance && value <= high + kTolerance;
}
}  // namespace

RotatorRange RangeFromCaps(const std::vector<std::string>& lines) {
  RotatorRange found;
  const struct {
    const char* label;
    double RotatorRange::*field;
  } kLabels[] = {{"Min Azimuth:", &RotatorRange::min_azimuth},
                 {"Max Azimuth:", &RotatorRange::max_azimuth},
                 {"Min Elevation:", &RotatorRange::min_elevation},
                 {"Max Elevation:", &RotatorRange::max_elevation}};
  for (const std::string& line : lines) {
    for (const auto& label : kLabels) {
      const std::string prefix = label.label;
      double value = 0;
      // Searching back from position 0 can match only at the start of the line. When a label comes
      // twice, the later readable value wins.
      if (line.rfind(prefix, 0) == 0 && ParseDegrees(line.substr(prefix.size()), &value)) {
        found.*label.field = value;
      }
    }
  }
  // A range that cannot hold a pass is no better than none.
  const RotatorRange fallback;
  RotatorRange range = fallback;
  // A limit that was not reported takes part with its default: a lone minimum of 400 gives 360 -
  // 400 = -40, so azimuth falls back to 0-360 while elevation is still judged by itself.
  if (found.max_azimuth - found.min_azimuth >= 1.0) {
    range.min_azimuth = found.min_azimuth;
    range.max_azimuth = found.max_azimuth;
  }
  if (found.max_elevation > found.min_elevation && found.min_elevation >= -90.0 &&
      found.max_elevation <= 180.0) {
    range.min_elevation = found.min_elevation;
    range.max_elevation = found.max_elevation;
  }
  return range;
}

double PassWrap(const PassSweep& pass, const RotatorRange& range, double from) {
  // Every turn that could matter for a range of a few turns either way.
  std::optional<double> whole, start_only;
  // With a range of -180 to 540, a pass from 350 to 370 fits at wraps -360 and 0. Seen from 0, its
  // starts lie 10 and 350 degrees away, so -360 is taken.
  for (int n = -4; n <= 4; ++n) {
    const double wrap = 360.0 * n;
    const double start = pass.start + wrap;
    const auto nearer = [&](const std::optional<double>& best) {
      return !best || std::fabs(start - from) < std::fabs(pass.start + *best - from);
    };
    if (Within(pass.lowest + wrap, range.min_azimuth, range.max_azimuth) &&
        Within(pass.highest + wrap, range.min_azimuth, range.max_azimuth) && nearer(whole)) {
      whole = wrap;
    }
    if (Within(start, range.min_azimuth, range.max_azimuth) && nearer(start_only)) {
      start_only = wrap;
    }
  }
  return whole ? *whole : start_only.value_or(0.0);
}

double RotatorAzimuth(double azimuth, double near, const RotatorRange& range) {
  // The turn nearest to `near`, then the neighbours that the range may hold.
  const double base = azimuth + 360.0 * std::round((near - azimuth) / 360.0);
  // For azimuth 10 near 355 the base is 370. A range up to 450 keeps 370, 15 degrees away; a range
  // of 0-360 leaves only 10, and the antenna swings back.
  std::optional<double> best;
  for (int n = -2; n <= 2; ++n) {
    const double candidate = base + 360.0 * n;
    if (!Within(candidate, range.min_azimuth, range.max_azimuth)) continue;
    if (!best || std::fabs(candidate - near) < std::fabs(*best - near)) best = candidate;
  }
  // Clamping takes off what the tolerance let through.
  if (best) return std::clamp(*best, range.min_azimuth, range.max_azimuth);
  // A range narrower than a turn: the nearer end.
  const double low_gap = std::fabs(base - range.min_azimuth);
  const double high_gap = std::fabs(base - range.max_azimuth);
  return low_gap < high_gap ? range.min_azimuth : range.max_azimuth;
}

void RotatorClient::BeginPass(const PassSweep& pass) {
  pass_ = pass;
  wrap_.reset();
  last_in_pass_.reset();
}

void RotatorClient::Point(double azimuth, double elevation) {
  pending_ = Target{azimuth, elevation};
}

// The antenna's azimuth is kept, since the next pass chooses its turn from there.
void RotatorClient::EndPass() {
  pending_.reset();
  pass_.reset();
  wrap_.reset();
  last_in_pass_.reset();
}

void RotatorClient::Restart() {
  // Range and position are asked for again before any command; a pending target waits meanwhile.
  step_ = Step::caps;
  // The daemon may drive another rotator now: choose the turn again.
  wrap_.reset();
}

std::optional<Request> RotatorClient::NextRequest() {
  switch (step_) {
    case Step::caps: return Request{"\\dump_caps", kUntilReport, kCaps};
    case Step::position: return Request{"p", 2, kPosition};
    case Step::running: break;
  }
  if (!pending_) return std::nullopt;
  const Target target = *pending_;
  pending_.reset();
  double near = antenna_azimuth_.value_or(0.0);
  if (pass_) {
    if (!wrap_) wrap_ = PassWrap(*pass_, range_, near);
    // Following the last command keeps the azimuth continuous across north; the first command
    // follows the start of the pass on its chosen turn.
    near = last_in_pass_.value_or(pass_->start + *wrap_);
  }
  const double azimuth = RotatorAzimuth(target.azimuth, near, range_);
  const double elevation = std::clamp(target.elevation, range_.min_elevation, range_.max_elevation);
  if (pass_) last_in_pass_ = azimuth;
  // Recorded on sending, because Answered takes nothing from the reply to a pointing command.
  antenna_azimuth_ = azimuth;
  char line[64];
  std::snprintf(line, sizeof line, "P %.2f %.2f", azimuth, elevation);
  return Request{line, 0, kPoint};
}

bool RotatorClient::Answered(const Request& request, int code,
                             const std::vector<std::string>& values) {
  switch (request.tag) {
    case kCaps:
      // A daemon that cannot list its capabilities gets the default range.
      range_ = code == 0 ? RangeFromCaps(values) : RotatorRange{};
      step_ = Step::position;
      return true;
    case kPosition: {
      step_ = Step::running;
      // A refused position does not stop the pointing: the azimuth known before stays, or 0 stands
      // in for it.
      if (code != 0) return true;
      double azimuth = 0, elevation = 0;
      if (values.size() != 2 || !ParseDegrees(values[0], &azimuth) ||
          !ParseDegrees(values[1], &elevation)) {
        return false;
      }
      antenna_azimuth_ = azimuth;
      return true;
    }
    default: return true;
  }
}

}  // namespace tletrack::cli
