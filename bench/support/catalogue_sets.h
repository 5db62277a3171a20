// The benchmarks' element sets: the 2018 catalogue, parsed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tletrack.h"

namespace tletrack::bench {

// Every set, parsed, or none with the benchmark marked when the catalogue
// cannot be read.
inline std::vector<ZvSatelliteData> ParsedCatalogue(benchmark::State& state) {
  std::vector<ZvSatelliteData> sets;
  std::string reason;
  if (!LoadElementFile(TLETRACK_CATALOG, &sets, &reason)) {
    state.SkipWithError(reason.c_str());
    return {};
  }
  for (ZvSatelliteData& set : sets) KepParser(&set);
  return sets;
}

// The sets the parser gave this tracker code (1 near-earth, 2 deep-space).
inline std::vector<ZvSatelliteData> CatalogueSets(benchmark::State& state, int parsed_tracker) {
  std::vector<ZvSatelliteData> chosen;
  for (const ZvSatelliteData& set : ParsedCatalogue(state)) {
    if (set.tracker == parsed_tracker) chosen.push_back(set);
  }
  return chosen;
}

// One model call per iteration, cycling through the sets; tsince advances
// by `step` minutes after each round, so no two calls repeat and resonant
// orbits stay within a few days of their epochs.
inline void EvaluateInTurn(benchmark::State& state, const std::vector<ZvSatelliteData>& sets,
                           void (*model)(ZvSatelliteData*), double step) {
  if (sets.empty()) return;
  std::size_t i = 0;
  double tsince = 0;
  for (auto _ : state) {
    ZvSatelliteData set = sets[i];
    set.DeltaT = tsince;
    model(&set);
    benchmark::DoNotOptimize(set.x);
    if (++i == sets.size()) {
      i = 0;
      tsince += step;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

}  // namespace tletrack::bench
