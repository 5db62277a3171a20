// The passes of the pass list drawn as a polar sky plot: the zenith at the
// centre, the horizon the outer circle, north up and east to the right as a
// rotator's dial reads, each pass a line from its rise through its summit to
// its set in a colour of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tletrack::cli {

// Passes one picture can tell apart.
inline constexpr std::size_t kMostPlottedPasses = 12;

struct SkyEvent {
  std::int64_t time = 0;
  double azimuth = 0, elevation = 0;  // degrees
};

struct SkyPoint {
  double azimuth = 0, elevation = 0;  // degrees
  bool lit_in_dark_sky = false;       // the Sun lights it and the sky is dark (Sun 6 degrees down)
};

struct SkyPass {
  int id = 0;
  std::string name;
  std::optional<SkyEvent> aos;  // none when already up at the window's start
  SkyEvent summit;
  std::optional<SkyEvent> los;  // none when still up a day after the window
  bool visible = false;
  std::vector<SkyPoint> path;  // from the rise (or the start) to the set (or the last look)
};

struct SkyPlotFrame {
  std::string station;
  std::int64_t from = 0, to = 0;
  std::optional<double> min_el;  // drawn as a dashed ring when given
  bool local_time = false;       // times in the local zone
};

// The whole SVG document.
std::string SkyPlotSvg(const SkyPlotFrame& frame, const std::vector<SkyPass>& passes);

}  // namespace tletrack::cli
