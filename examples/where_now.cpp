// Where is each object of an element file as seen from a station, at a given moment?
//   where_now ELEMENT_FILE LAT_DEG LON_DEG UNIX_SECONDS
#include <tletrack.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<tletrack::Orbit> orbits;
  std::string reason;
  if (argc != 5 || !tletrack::LoadOrbits(argv[1], tletrack::Family::better, &orbits, &reason)) {
    std::fprintf(stderr, "usage: where_now ELEMENT_FILE LAT_DEG LON_DEG UNIX_SECONDS %s\n",
                 reason.c_str());
    return 2;
  }
  const auto station = tletrack::Observer::Geodetic(std::atof(argv[2]), std::atof(argv[3]));
  const tletrack::Time at{std::atoll(argv[4]), 0.0};
  for (const tletrack::Orbit& orbit : orbits) {
    const tletrack::Look look = tletrack::LookAt(orbit, station, at);
    if (look.status != tletrack::EvaluationStatus::ok) {
      std::printf("%-24.24s %s\n", orbit.name().c_str(), tletrack::StatusText(look.status));
      continue;
    }
    std::printf("%-24.24s az %6.2f el %6.2f range %9.1f km\n", orbit.name().c_str(),
                look.azimuth / tletrack::kDegree, look.elevation / tletrack::kDegree, look.range);
  }
  return 0;
}
