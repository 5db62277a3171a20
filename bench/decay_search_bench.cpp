// Cost of the rule that decay stays decayed, on a catalogue eight years
// stale: the whole 2018 catalogue evaluated at 2026-12-22 00:00 UTC in each
// family, once through the trackers (model plus decay search where the mean
// perigee comes near the surface) and once through the models alone. The
// difference is what the search costs; the counter says how many sets it
// ran for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "propagation/decay_search.h"
#include "support/catalogue_sets.h"
#include "tletrack.h"

namespace {

constexpr std::int64_t k20261222 = 1798156800;

// The catalogue with the family's tracker codes, each stamped with its
// minutes from epoch to the date.
std::vector<tletrack::ZvSatelliteData> CatalogueAtToday(benchmark::State& state, int family) {
  std::vector<tletrack::ZvSatelliteData> sets = tletrack::bench::ParsedCatalogue(state);
  for (tletrack::ZvSatelliteData& set : sets) {
    const bool deep = set.tracker == tletrack::kTrackerSdp4;
    if (family == tletrack::kTrackerSgp) set.tracker = tletrack::kTrackerSgp;
    if (family == tletrack::kTrackerSgp8) {
      set.tracker = deep ? tletrack::kTrackerSdp8 : tletrack::kTrackerSgp8;
    }
    tletrack::ZvSatelliteData probe = set;
    probe.TimeT = k20261222;
    tletrack::Viewpoint(&probe);
    set.DeltaT = probe.DeltaT;
  }
  return sets;
}

// Argument: family (0 SGP, 1 SGP4/SDP4, 3 SGP8/SDP8).
void BM_CatalogueTodayWithDecaySearch(benchmark::State& state) {
  const std::vector<tletrack::ZvSatelliteData> sets =
      CatalogueAtToday(state, static_cast<int>(state.range(0)));
  std::int64_t searched = 0, decayed = 0;
  for (const tletrack::ZvSatelliteData& set : sets) {
    tletrack::ZvSatelliteData copy = set;
    const tletrack::model::MeanOrbit mean = tletrack::model::ModelOf(copy.tracker)(&copy);
    if (tletrack::model::HasPosition(copy) && tletrack::model::NearSurfaceInSpan(set, mean)) {
      ++searched;
    }
    copy = set;
    tletrack::RunTracker(&copy);
    if (tletrack::StatusOf(copy) == tletrack::EvaluationStatus::decayed) ++decayed;
  }
  for (auto _ : state) {
    for (const tletrack::ZvSatelliteData& set : sets) {
      tletrack::ZvSatelliteData copy = set;
      tletrack::RunTracker(&copy);
      benchmark::DoNotOptimize(copy.x);
    }
  }
  state.counters["sets"] = static_cast<double>(sets.size());
  state.counters["searched"] = static_cast<double>(searched);
  state.counters["decayed"] = static_cast<double>(decayed);
}
BENCHMARK(BM_CatalogueTodayWithDecaySearch)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_CatalogueTodayModelsAlone(benchmark::State& state) {
  const std::vector<tletrack::ZvSatelliteData> sets =
      CatalogueAtToday(state, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const tletrack::ZvSatelliteData& set : sets) {
      tletrack::ZvSatelliteData copy = set;
      tletrack::model::ModelOf(copy.tracker)(&copy);
      tletrack::globe(&copy);
      benchmark::DoNotOptimize(copy.x);
    }
  }
}
BENCHMARK(BM_CatalogueTodayModelsAlone)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
