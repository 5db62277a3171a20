#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/catalogue_sets.h"
#include "tletrack.h"

namespace {

using tletrack::bench::CatalogueSets;
using tletrack::bench::EvaluateInTurn;

void BM_Sgp4Call(benchmark::State& state) {
  EvaluateInTurn(state, CatalogueSets(state, tletrack::kTrackerSgp4), tletrack::sgp4, 7.0);
}
BENCHMARK(BM_Sgp4Call);

void BM_SgpCall(benchmark::State& state) {
  EvaluateInTurn(state, CatalogueSets(state, tletrack::kTrackerSgp4), tletrack::sgp, 7.0);
}
BENCHMARK(BM_SgpCall);

// One row of the tracking table: propagation entry, sub-satellite point and
// look angles.
void BM_EvaluateAndObserve(benchmark::State& state) {
  const auto sets = CatalogueSets(state, tletrack::kTrackerSgp4);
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
