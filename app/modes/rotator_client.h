// The antenna rotator behind rotctld: what it can turn to (from its
// capabilities) and where to point it, with the turn of the azimuth chosen
// per pass so that a pass crossing north needs no full swing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "modes/daemon_link.h"

namespace tletrack::cli {

constexpr int kRotctldPort = 4533;

// Degrees. A rotator that reports no range turns 0-360 and 0-90.
struct RotatorRange {
  double min_azimuth = 0;
  double max_azimuth = 360;
  double min_elevation = 0;
  double max_elevation = 90;
};

// The range from the lines of a \dump_caps reply ("Min Azimuth: -180.00"
// and its three siblings); what is missing or makes no sense stays default.
RotatorRange RangeFromCaps(const std::vector<std::string>& lines);

// A pass in azimuths that run on continuously (no jump at north): where it
// starts, in [0, 360), and the least and greatest it reaches.
struct PassSweep {
  double start = 0;
  double lowest = 0;
  double highest = 0;
};

// The multiple of 360 degrees added to the whole pass: among those that keep
// it within the range, the one whose start is nearest to `from` (where the
// antenna points); when none keeps all of it, the same among those that keep
// its start within the range; 0 when even that fails.
double PassWrap(const PassSweep& pass, const RotatorRange& range, double from);

// The turn of `azimuth` within the range nearest to `near`; clamped to the
// range when no turn falls within it.
double RotatorAzimuth(double azimuth, double near, const RotatorRange& range);

// The angle on the sky between two directions (azimuth, elevation in
// degrees; an elevation past 90 looks back over the zenith), in degrees.
double SkyAngle(double azimuth_a, double elevation_a, double azimuth_b, double elevation_b);

// Where the rotator said it stood, in its own numbers (azimuth in its turn).
struct RotatorPosition {
  double azimuth = 0;
  double elevation = 0;
  long long line = -1;  // the line that asked, -1 for the first query
};

class RotatorClient : public DaemonProtocol {
 public:
  // `step`: degrees the target must move on the sky from the last command
  // before the next one goes out (0: every time).
  explicit RotatorClient(double step = 0) : step_(step) {}

  // The pass that the following commands belong to.
  void BeginPass(const PassSweep& pass);
  // Points the antenna (azimuth 0-360, elevation in degrees) when the
  // target has moved `step` from the last command, or at once with `force`;
  // replaces a command that has not gone out yet.
  void Point(double azimuth, double elevation, bool force = false);
  // Nothing more goes out until the next pass.
  void EndPass();
  // The rotator is asked where it stands, for `line`, before any pointing.
  void AskPosition(long long line);

  void Restart() override;
  std::optional<Request> NextRequest() override;
  bool Answered(const Request& request, int code, const std::vector<std::string>& values) override;

  const RotatorRange& range() const { return range_; }
  // The last position the rotator reported, if any.
  const std::optional<RotatorPosition>& reported() const { return reported_; }
  // Pointing commands sent.
  long long points_sent() const { return points_sent_; }

 private:
  enum Tag { kCaps = 1, kPosition, kPoint };
  enum class Step { caps, position, running };
  struct Target {
    double azimuth, elevation;
    bool force;
  };

  std::optional<Request> PointRequest(const Target& target);

  double step_;
  Step stage_ = Step::caps;
  RotatorRange range_;
  std::optional<double> antenna_azimuth_;  // last commanded, else last reported
  std::optional<PassSweep> pass_;
  std::optional<double> wrap_;          // of the current pass, once chosen
  std::optional<double> last_in_pass_;  // last azimuth commanded in the pass
  std::optional<Target> pending_;
  std::optional<Target> sent_;       // the last command, in the rotator's numbers
  std::optional<long long> asking_;  // the line whose position query waits to go out
  long long query_line_ = -1;        // the line of the query on its way
  bool asked_last_ = false;          // the last request was a question
  std::optional<RotatorPosition> reported_;
  long long points_sent_ = 0;
};

// Says on standard error when the rotator stays behind the satellite during
// a pass, and when it has caught up.
class LagWatch {
 public:
  // `limit`: degrees on the sky; `patience`: seconds behind before a word.
  LagWatch(double limit, double patience) : limit_(limit), patience_(patience) {}

  // At `time` (seconds) the rotator stands `lag` degrees from the satellite;
  // none outside a pass. The message to print, if any ("rotator lags the
  // satellite by 23°").
  std::optional<std::string> At(double time, std::optional<double> lag);

 private:
  double limit_, patience_;
  std::optional<double> behind_since_;
  bool said_ = false;
};

}  // namespace tletrack::cli
