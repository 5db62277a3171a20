#include "modes/rotator_client.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tletrack.h"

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

double SkyAngle(double azimuth_a, double elevation_a, double azimuth_b, double elevation_b) {
  const double a = azimuth_a * kDegree, e = elevation_a * kDegree;
  const double b = azimuth_b * kDegree, f = elevation_b * kDegree;
  // Through the chord between the unit vectors: exact for small angles too.
  const double dx = std::cos(e) * std::sin(a) - std::cos(f) * std::sin(b);
  const double dy = std::cos(e) * std::cos(a) - std::cos(f) * std::cos(b);
  const double dz = std::sin(e) - std::sin(f);
  const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
  return 2.0 * std::asin(std::min(1.0, chord / 2.0)) * kDegreesPerRadian;
}

void RotatorClient::BeginPass(const PassSweep& pass) {
  pass_ = pass;
  wrap_.reset();
  last_in_pass_.reset();
}

void RotatorClient::Point(double azimuth, double elevation, bool force) {
  // A forced command stays forced when a later one replaces it unsent.
  const bool keep = pending_ && pending_->force;
  pending_ = Target{azimuth, elevation, force || keep};
}

// The antenna's azimuth is kept, since the next pass chooses its turn from there.
void RotatorClient::EndPass() {
  pending_.reset();
  pass_.reset();
  wrap_.reset();
  last_in_pass_.reset();
}

void RotatorClient::AskPosition(long long line) { asking_ = line; }

void RotatorClient::Restart() {
  stage_ = Step::caps;
  // The daemon may drive another rotator now: choose the turn again, and
  // send the next target whatever the step.
  wrap_.reset();
  sent_.reset();
}

std::optional<Request> RotatorClient::PointRequest(const Target& target) {
  double near = antenna_azimuth_.value_or(0.0);
  if (pass_) {
    if (!wrap_) wrap_ = PassWrap(*pass_, range_, near);
    near = last_in_pass_.value_or(pass_->start + *wrap_);
  }
  const double azimuth = RotatorAzimuth(target.azimuth, near, range_);
  const double elevation = std::clamp(target.elevation, range_.min_elevation, range_.max_elevation);
  if (!target.force && sent_ &&
      SkyAngle(azimuth, elevation, sent_->azimuth, sent_->elevation) < step_) {
    return std::nullopt;
  }
  if (pass_) last_in_pass_ = azimuth;
  antenna_azimuth_ = azimuth;
  sent_ = Target{azimuth, elevation, false};
  ++points_sent_;
  char line[64];
  std::snprintf(line, sizeof line, "P %.2f %.2f", azimuth, elevation);
  return Request{line, 0, kPoint};
}

std::optional<Request> RotatorClient::NextRequest() {
  switch (stage_) {
    case Step::caps: return Request{"\\dump_caps", kUntilReport, kCaps};
    case Step::position: return Request{"p", 2, kPosition};
    case Step::running: break;
  }
  // The question before the command: hamlib's dummy rotator turns only
  // from a command to the next question, and a new command drops what it
  // would have turned since the last one. A real rotator is where it is.
  // A daemon slower than the lines gets each command after one question,
  // so that the questions cannot crowd the commands out.
  const auto question = [this] {
    query_line_ = *asking_;
    asking_.reset();
    asked_last_ = true;
    return Request{"p", 2, kPosition};
  };
  if (asking_ && !(asked_last_ && pending_)) return question();
  asked_last_ = false;
  if (pending_) {
    const Target target = *pending_;
    pending_.reset();
    if (std::optional<Request> point = PointRequest(target)) return point;
  }
  if (asking_) return question();
  return std::nullopt;
}

bool RotatorClient::Answered(const Request& request, int code,
                             const std::vector<std::string>& values) {
  switch (request.tag) {
    case kCaps:
      // A daemon that cannot list its capabilities gets the default range.
      range_ = code == 0 ? RangeFromCaps(values) : RotatorRange{};
      stage_ = Step::position;
      return true;
    case kPosition: {
      const long long line = stage_ == Step::position ? -1 : query_line_;
      stage_ = Step::running;
      if (code != 0) return true;
      double azimuth = 0, elevation = 0;
      if (values.size() != 2 || !ParseDegrees(values[0], &azimuth) ||
          !ParseDegrees(values[1], &elevation)) {
        return false;
      }
      // Before the first command the antenna is where it says; after, the
      // turns follow the commands, which the rotator may not have reached.
      if (!sent_) antenna_azimuth_ = azimuth;
      reported_ = RotatorPosition{azimuth, elevation, line};
      return true;
    }
    default: return true;
  }
}

std::optional<std::string> LagWatch::At(double time, std::optional<double> lag) {
  if (!lag) {
    // A pass that ends with the antenna behind ends the watch without a word.
    behind_since_.reset();
    said_ = false;
    return std::nullopt;
  }
  if (*lag <= limit_) {
    behind_since_.reset();
    if (!said_) return std::nullopt;
    said_ = false;
    return std::string("rotator has caught up with the satellite");
  }
  if (!behind_since_) behind_since_ = time;
  if (said_ || time - *behind_since_ <= patience_) return std::nullopt;
  said_ = true;
  char text[80];
  std::snprintf(text, sizeof text, "rotator lags the satellite by %.0f\u00b0", *lag);
  return std::string(text);
}

}  // namespace tletrack::cli
