#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "support/catalogue_sets.h"
#include "tletrack.h"

namespace {

constexpr std::int64_t kStart = 1515974400;  // 2018-01-15 00:00 UTC, within the catalogue's epochs
constexpr double kLat = 0.911154;            // 52.2 degrees north
constexpr double kLon = 0.002126;

// The Sun (sol) or the Moon (luna) at successive seconds.
template <int sat_id, void (*evaluate)(tletrack::ZvSatelliteData*)>
void BM_Body(benchmark::State& state) {
  tletrack::ZvSatelliteData body{};
  body.sat_id = sat_id;
  for (auto _ : state) {
    body.TimeT = kStart + state.iterations();
    evaluate(&body);
    benchmark::DoNotOptimize(body.x);
  }
}
BENCHMARK(BM_Body<tletrack::kSunId, tletrack::sol>)->Name("BM_Sun");
BENCHMARK(BM_Body<tletrack::kMoonId, tletrack::luna>)->Name("BM_Moon");

// One day's rise searches over the whole catalogue with SGP4, as the pass
// list and the display's AOS column make them.
void BM_NextRiseOfEveryCatalogueSet(benchmark::State& state) {
  const std::vector<tletrack::ZvSatelliteData> records = tletrack::bench::ParsedCatalogue(state);
  for (auto _ : state) {
    std::int64_t found = 0;
    for (const auto& record : records) {
      found += tletrack::AOS_LOS(record, kStart, kStart + 86400, kLat, kLon, 1) != 0;
    }
    state.counters["rising"] = static_cast<double>(found);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
}
BENCHMARK(BM_NextRiseOfEveryCatalogueSet)->Unit(benchmark::kMillisecond);

}  // namespace
