// Where is each object of an element file as seen from a station, at a given moment?
//   where_now ELEMENT_FILE LAT_DEG LON_DEG UNIX_SECONDS
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tletrack.h>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: where_now ELEMENT_FILE LAT_DEG LON_DEG UNIX_SECONDS\n");
    return 2;
  }
  std::vector<tletrack::ZvSatelliteData> sats;
  std::string reason;
  if (!tletrack::LoadElementFile(argv[1], &sats, &reason)) {
    std::fprintf(stderr, "where_now: cannot open '%s': %s\n", argv[1], reason.c_str());
    return 2;
  }
  const double deg = std::acos(-1.0) / 180.0;
  const double lat = std::atof(argv[2]) * deg;
  const double lon = std::atof(argv[3]) * deg;
  for (tletrack::ZvSatelliteData sat : sats) {
    sat.name[std::strcspn(sat.name, "\r\n")] = '\0';  // the name line keeps its line end
    tletrack::KepParser(&sat);                        // model units; SGP4 or SDP4 by period
    sat.TimeT = std::atoll(argv[4]);
    sat.iflag = 1;
    tletrack::Viewpoint(&sat);  // position, velocity, sub-satellite point
    if (tletrack::StatusOf(sat) != tletrack::EvaluationStatus::ok) {
      std::printf("%-24.24s %s\n", sat.name, tletrack::StatusText(tletrack::StatusOf(sat)));
      continue;
    }
    double az, el, range;
    tletrack::SatelliteObservation(sat, lat, lon, &az, &el, &range);
    if (az < 0) az += 360.0 * deg;  // the look angles give azimuth in (-180, 180]
    std::printf("%-24.24s az %6.2f el %6.2f range %9.1f km\n", sat.name, az / deg, el / deg, range);
  }
  return 0;
}
