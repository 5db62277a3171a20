// Cost of one SDP4 evaluation: each call pays for SGP4's epoch terms, dpinit
// and, for a resonant orbit, one integrator step per 720 minutes from the epoch.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/catalogue_sets.h"
#include "tletrack.h"

namespace {

tletrack::ZvSatelliteData CatalogSet(benchmark::State& state, int sat_id) {
  for (const tletrack::ZvSatelliteData& sat : tletrack::bench::ParsedCatalogue(state)) {
    if (sat.sat_id == sat_id) return sat;
  }
  state.SkipWithError("no such set in the catalogue");
  return tletrack::ZvSatelliteData{};
}

// Arguments: catalogue number, minutes since the epoch.
void BM_Sdp4(benchmark::State& state) {
  const tletrack::ZvSatelliteData sat = CatalogSet(state, static_cast<int>(state.range(0)));
  const double tsince = static_cast<double>(state.range(1));
  for (auto _ : state) {
    tletrack::ZvSatelliteData copy = sat;
    copy.DeltaT = tsince;
    tletrack::sdp4(&copy);
    benchmark::DoNotOptimize(copy.x);
  }
}
// GPS BIIR-10 (no resonance), GOES 16 (24 hours), Molniya 1-53 (12 hours).
BENCHMARK(BM_Sdp4)
    ->Args({28129, 1440})
    ->Args({41866, 1440})
    ->Args({41866, 30 * 1440})
    ->Args({13070, 1440})
    ->Args({13070, 30 * 1440});

// The whole deep-space part of the catalogue, one day from each epoch.
void BM_Sdp4Catalogue(benchmark::State& state) {
  const std::vector<tletrack::ZvSatelliteData> deep =
      tletrack::bench::CatalogueSets(state, tletrack::kTrackerSdp4);
  for (auto _ : state) {
    for (const tletrack::ZvSatelliteData& sat : deep) {
      tletrack::ZvSatelliteData copy = sat;
      copy.DeltaT = 1440;
      tletrack::sdp4(&copy);
      benchmark::DoNotOptimize(copy.x);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(deep.size()));
}
BENCHMARK(BM_Sdp4Catalogue);

}  // namespace
