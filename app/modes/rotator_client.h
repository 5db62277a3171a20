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

class RotatorClient : public DaemonProtocol {
 public:
  // The pass that the following commands belong to.
  void BeginPass(const PassSweep& pass);
  // Points the antenna (azimuth 0-360, elevation in degrees); replaces a
  // command that has not gone out yet.
  void Point(double azimuth, double elevation);
  // Nothing more goes out until the next pass.
  void EndPass();

  void Restart() override;
  std::optional<Request> NextRequest() override;
  bool Answered(const Request& request, int code, const std::vector<std::string>& values) override;

  const RotatorRange& range() const { return range_; }

 private:
  enum Tag { kCaps = 1, kPosition, kPoint };
  enum class Step { caps, position, running };

  Step step_ = Step::caps;
  RotatorRange range_;
  std::optional<double> antenna_azimuth_;  // last commanded, else last reported
  std::optional<PassSweep> pass_;
  std::optional<double> wrap_;          // of the current pass, once chosen
  std::optional<double> last_in_pass_;  // last azimuth commanded in the pass
  struct Target {
    double azimuth, elevation;
  };
  std::optional<Target> pending_;
};

}  // namespace tletrack::cli
