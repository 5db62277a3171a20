// The next day's passes of the ISS over a station, at least 10 degrees high.
//   next_passes ELEMENT_FILE LAT_DEG LON_DEG HEIGHT_M [START, e.g. 2026-12-22T00:00:00Z]
#include <tletrack.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  using namespace tletrack;
  std::vector<Orbit> orbits;
  std::string why;
  if (argc < 5 || !LoadOrbits(argv[1], Family::better, &orbits, &why)) return 2;
  const Observer home =
      Observer::Geodetic(std::atof(argv[2]), std::atof(argv[3]), std::atof(argv[4]));
  const Time start = argc > 5 ? ParseUtc(argv[5]).value_or(Now()) : Now();
  for (const Orbit& iss : orbits) {
    if (iss.id() != 25544) continue;
    for (const Pass& pass : FindPasses(iss, home, start, start.Plus(86400), 10 * kDegree)) {
      std::printf("%s rises, %4.1f deg high at %s, %s sets%s\n",
                  pass.rise ? UtcText(pass.rise->time).c_str() : "already up",
                  pass.summit.elevation / kDegree, UtcText(pass.summit.time).c_str(),
                  pass.set ? UtcText(pass.set->time).c_str() : "not yet",
                  pass.visible ? ", visible" : "");
    }
  }
  return 0;
}
