// Pictures as a person sees them: an SVG file rendered by headless Chromium
// (Debian's chromium) to a PNG screenshot, read back pixel by pixel through
// ImageMagick's PPM output.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace tletrack::testing_support {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

inline Rgb ParseColour(const char* hex) {
  unsigned value = 0;
  std::sscanf(hex + 1, "%x", &value);
  return {static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xff),
          static_cast<int>(value & 0xff)};
}

inline int ColourDistance(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

inline double Luminance(const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  // The median of each channel over a square about the point: a thin line
  // crossing it does not change what the place looks like.
  Rgb Around(double x, double y, int half = 3) const {
    std::vector<int> r, g, b;
    for (int dy = -half; dy <= half; ++dy) {
      for (int dx = -half; dx <= half; ++dx) {
        const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        const Rgb c = At(px, py);
        r.push_back(c.r), g.push_back(c.g), b.push_back(c.b);
      }
    }
    auto median = [](std::vector<int>& v) {
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      return v[v.size() / 2];
    };
    return {median(r), median(g), median(b)};
  }
};

// Runs a command with its arguments, output discarded; its exit status.
// With `home` the command gets it as HOME, so that nothing it keeps lands in the user's own.
inline int RunQuietly(const std::vector<std::string>& args, const std::string& home = "") {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Renders `svg` at its own size in a fresh browser profile; fails the test
// (and returns an empty picture) when the browser cannot.
inline Screenshot RenderInBrowser(const std::string& svg, int width, int height) {
  namespace fs = std::filesystem;
  std::string profile_template = ::testing::TempDir() + "tletrack_chromium_XXXXXX";
  const char* profile = mkdtemp(profile_template.data());
  Screenshot shot;
  if (!profile) {
    ADD_FAILURE() << "cannot make a browser profile folder";
    return shot;
  }
  const std::string png = std::string(profile) + "/screenshot.png";
  std::vector<std::string> args = {
      "chromium",
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--user-data-dir=" + std::string(profile) + "/profile",
      "--hide-scrollbars",
      "--force-device-scale-factor=1",
      "--window-size=" + std::to_string(width) + "," + std::to_string(height),
      "--screenshot=" + png};
  // The browser's sandbox cannot start as root; as anyone else it stays on.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("file://" + fs::absolute(svg).string());
  const int status = RunQuietly(args, profile);
  const std::string ppm = std::string(profile) + "/screenshot.ppm";
  if (status != 0 || !fs::exists(png) || RunQuietly({"convert", png, "ppm:" + ppm}) != 0) {
    ADD_FAILURE() << "chromium could not render " << svg << " (status " << status << ")";
    fs::remove_all(profile);
    return shot;
  }
  const std::string data = Slurp(ppm);
  std::istringstream in(data);
  std::string magic;
  int most = 0;
  in >> magic >> shot.width >> shot.height >> most;
  in.get();
  const std::size_t bytes = static_cast<std::size_t>(shot.width) * shot.height * 3;
  if (magic != "P6" || most != 255 || data.size() < bytes) {
    ADD_FAILURE() << "the screenshot of " << svg << " did not read back";
    shot = {};
  } else {
    shot.rgb.assign(data.end() - static_cast<std::ptrdiff_t>(bytes), data.end());
  }
  fs::remove_all(profile);
  return shot;
}

}  // namespace tletrack::testing_support
