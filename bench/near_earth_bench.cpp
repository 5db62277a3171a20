#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tletrack.h"

namespace {

// The catalogue's near-earth sets; empty, with the benchmark marked, when
// the catalogue cannot be read.
std::vector<tletrack::ZvSatelliteData> NearEarthSets(benchmark::State& state) {
  std::vector<tletrack::ZvSatelliteData> all;
  std::vector<tletrack::ZvSatelliteData> near;
  std::string reason;
  if (!tletrack::LoadElementFile(TLETRACK_CATALOG, &all, &reason)) {
    state.SkipWithError(reason.c_str());
    return near;
  }
  for (auto& r : all) {
    tletrack::KepParser(&r);
    if (r.tracker == tletrack::kTrackerSgp4) near.push_back(r);
  }
  return near;
}

template <void (*Tracker)(tletrack::ZvSatelliteData*)>
void BM_Tracker(benchmark::State& state) {
  const auto sets = NearEarthSets(state);
  if (sets.empty()) return;
  std::size_t i = 0;
  double tsince = 0.0;
  for (auto _ : state) {
    tletrack::ZvSatelliteData r = sets[i];
    r.DeltaT = tsince;
    Tracker(&r);
    benchmark::DoNotOptimize(r.x);
    if (++i == sets.size()) i = 0;
    tsince += 7.0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Tracker<tletrack::sgp4>)->Name("BM_Sgp4Call");
BENCHMARK(BM_Tracker<tletrack::sgp>)->Name("BM_SgpCall");

// One row of the tracking table: propagation entry, sub-satellite point and
// look angles.
void BM_EvaluateAndObserve(benchmark::State& state) {
  const auto sets = NearEarthSets(state);
  if (sets.empty()) return;
  std::size_t i = 0;
  std::int64_t now = 1515000000;
  for (auto _ : state) {
    tletrack::ZvSatelliteData r = sets[i];
    r.TimeT = now;
    r.iflag = 1;
    tletrack::Viewpoint(&r);
    double az = 0, el = 0, range = 0;
    tletrack::SatelliteObservation(r, 0.9, 0.2, &az, &el, &range);
    benchmark::DoNotOptimize(el);
    if (++i == sets.size()) i = 0;
    now += 11;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_EvaluateAndObserve);

void BM_Globe(benchmark::State& state) {
  tletrack::ZvSatelliteData r{};
  r.TimeT = 1515000000;
  double angle = 0.0;
  for (auto _ : state) {
    r.x = 4000.0 + angle;
    r.y = 3000.0;
    r.z = 5000.0 - angle;
    tletrack::globe(&r);
    benchmark::DoNotOptimize(r.GeodeticAltitude);
    angle += 0.5;
    if (angle > 4000.0) angle = 0.0;
  }
}
BENCHMARK(BM_Globe);

}  // namespace
