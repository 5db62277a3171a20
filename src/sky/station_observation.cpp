#include <algorithm>
#include <cmath>

#include "tletrack.h"

namespace tletrack {

namespace {
constexpr double kStationRadius = 6378.135;  // km: the station stands on this sphere
}  // namespace

void SatelliteObservation(ZvSatelliteData SatStat, double StationLat, double StationLon,
                          double* azimuth, double* elevation, double* range) {
  const double sinlat = std::sin(StationLat);
  const double coslat = std::cos(StationLat);
  const double sinlon = std::sin(StationLon);
  const double coslon = std::cos(StationLon);

  const double xu = coslat * coslon;
  const double yu = coslat * sinlon;
  const double zu = sinlat;
  const double xv = kStationRadius * xu;
  const double yv = kStationRadius * yu;
  const double zv = kStationRadius * zu;
  const double xn = -sinlat * coslon;
  const double yn = -sinlat * sinlon;
  const double zn = coslat;
  const double xe = -sinlon;
  const double ye = coslon;
  const double ze = 0.0;

  const double cosslat = std::cos(SatStat.lat);
  double xs = SatStat.alt * (cosslat * std::cos(SatStat.lon));
  double ys = SatStat.alt * (cosslat * std::sin(SatStat.lon));
  double zs = SatStat.alt * std::sin(SatStat.lat);
  xs -= xv;
  ys -= yv;
  zs -= zv;

  *range = std::sqrt(xs * xs + ys * ys + zs * zs);
  const double up = xs * xu + ys * yu + zs * zu;
  const double east = xs * xe + ys * ye + zs * ze;
  const double north = xs * xn + ys * yn + zs * zn;
  *azimuth = std::atan2(east, north);
  *elevation = up / *range;
  // Rounding can put the sine of a zenith just past 1; the cosine is then 0.
  *elevation = std::atan2(*elevation, std::sqrt(std::max(0.0, 1 - *elevation * *elevation)));
}

}  // namespace tletrack
