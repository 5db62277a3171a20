// Cost of one evaluation of the most accurate family: every call re-derives
// its epoch terms (and for SDP8 rebuilds the deep-space state).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tletrack.h"

namespace {

std::vector<tletrack::ZvSatelliteData> CatalogSets(int tracker) {
  std::vector<tletrack::ZvSatelliteData> all;
  std::vector<tletrack::ZvSatelliteData> chosen;
  std::string reason;
  if (!tletrack::LoadElementFile(TLETRACK_CATALOG, &all, &reason)) return chosen;
  for (tletrack::ZvSatelliteData& sat : all) {
    tletrack::KepParser(&sat);
    if (sat.tracker == tracker) chosen.push_back(sat);
  }
  return chosen;
}

void EvaluateCatalog(benchmark::State& state, int tracker,
                     void (*model)(tletrack::ZvSatelliteData*)) {
  const std::vector<tletrack::ZvSatelliteData> sets = CatalogSets(tracker);
  if (sets.empty()) {
    state.SkipWithError("catalog not readable");
    return;
  }
  std::size_t i = 0;
  double tsince = 0;
  for (auto _ : state) {
    tletrack::ZvSatelliteData sat = sets[i];
    sat.DeltaT = tsince;
    model(&sat);
    benchmark::DoNotOptimize(sat.x);
    if (++i == sets.size()) {
      i = 0;
      tsince += 97;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Sgp8NearEarthCatalog(benchmark::State& state) {
  EvaluateCatalog(state, tletrack::kTrackerSgp4, tletrack::sgp8);
}
BENCHMARK(BM_Sgp8NearEarthCatalog);

void BM_Sdp8DeepSpaceCatalog(benchmark::State& state) {
  EvaluateCatalog(state, tletrack::kTrackerSdp4, tletrack::sdp8);
}
BENCHMARK(BM_Sdp8DeepSpaceCatalog);

}  // namespace
