#include <algorithm>
#include <cmath>

#include "constants/model_constants.h"
#include "sky/look_angles.h"
#include "sky/sky.h"
#include "tletrack.h"

namespace tletrack {

namespace sky {

namespace {
constexpr double kStationRadius = model::xkmper;  // the station stands on this sphere
}  // namespace

StationFrame FrameOf(double StationLat, double StationLon) {
  const double sinlat = std::sin(StationLat);
  const double coslat = std::cos(StationLat);
  const double sinlon = std::sin(StationLon);
  const double coslon = std::cos(StationLon);

  StationFrame f{};
  f.xu = coslat * coslon;
  f.yu = coslat * sinlon;
  f.zu = sinlat;
  f.xv = kStationRadius * f.xu;
  f.yv = kStationRadius * f.yu;
  f.zv = kStationRadius * f.zu;
  f.xn = -sinlat * coslon;
  f.yn = -sinlat * sinlon;
  f.zn = coslat;
  f.xe = -sinlon;
  f.ye = coslon;
  f.ze = 0.0;
  return f;
}

LookVector LookVectorOf(const StationFrame& f, double lat, double lon, double alt) {
  const double cosslat = std::cos(lat);
  double xs = alt * (cosslat * std::cos(lon));
  double ys = alt * (cosslat * std::sin(lon));
  double zs = alt * std::sin(lat);
  xs -= f.xv;
  ys -= f.yv;
  zs -= f.zv;

  LookVector look{};
  look.range = std::sqrt(xs * xs + ys * ys + zs * zs);
  look.up = xs * f.xu + ys * f.yu + zs * f.zu;
  look.east = xs * f.xe + ys * f.ye + zs * f.ze;
  look.north = xs * f.xn + ys * f.yn + zs * f.zn;
  return look;
}

double AzimuthOf(const LookVector& look) { return std::atan2(look.east, look.north); }

double ElevationOf(const LookVector& look) {
  const double sine = look.up / look.range;
  // Rounding can put the sine of a zenith just past 1; the cosine is then 0.
  return std::atan2(sine, std::sqrt(std::max(0.0, 1 - sine * sine)));
}

// atan2 keeps the sign of its first argument when the second is not
// negative, and gives NaN for a NaN sine.
bool ElevationNegative(const LookVector& look) { return look.up / look.range < 0; }

}  // namespace sky

void SatelliteObservation(ZvSatelliteData SatStat, double StationLat, double StationLon,
                          double* azimuth, double* elevation, double* range) {
  const sky::LookVector look = sky::LookVectorOf(sky::FrameOf(StationLat, StationLon), SatStat.lat,
                                                 SatStat.lon, SatStat.alt);
  *range = look.range;
  *azimuth = sky::AzimuthOf(look);
  *elevation = sky::ElevationOf(look);
}

}  // namespace tletrack
