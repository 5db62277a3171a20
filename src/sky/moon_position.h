// The Moon's place, for luna and for checking its intermediate values.
#pragma once

namespace tletrack::sky {

struct MoonPlace {
  double LP;       // mean longitude after the corrections, degrees in (-360, 360)
  double lambda;   // ecliptic longitude, degrees
  double beta;     // ecliptic latitude, degrees
  double paralax;  // equatorial horizontal parallax, degrees
  double alt;      // geocentric distance, km
  double alpha;    // right ascension, radians in (-pi, pi]
  double delta;    // declination, radians
};

// T in Julian centuries from 1900 January 0.5.
MoonPlace MoonPlaceAt(double T);

}  // namespace tletrack::sky
