#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "tletrack.h"

namespace {

constexpr std::int64_t kStart = 1515974400;  // 2018-01-15 00:00 UTC, within the catalogue's epochs
constexpr double kLat = 0.911154;             // 52.2 degrees north
constexpr double kLon = 0.002126;

void BM_Sun(benchmark::State& state) {
  tletrack::ZvSatelliteData sun{};
  sun.sat_id = tletrack::kSunId;
  for (auto _ : state) {
    sun.TimeT = kStart + state.iterations();
    tletrack::sol(&sun);
    benchmark::DoNotOptimize(sun.x);
  }
}
BENCHMARK(BM_Sun);

void BM_Moon(benchmark::State& state) {
  tletrack::ZvSatelliteData moon{};
  moon.sat_id = tletrack::kMoonId;
  for (auto _ : state) {
    moon.TimeT = kStart + state.iterations();
    tletrack::luna(&moon);
    benchmark::DoNotOptimize(moon.x);
  }
}
BENCHMARK(BM_Moon);

// One day's rise searches over the whole catalogue with SGP4, as the pass
// list and the display's AOS column make them.
void BM_NextRiseOfEveryCatalogueSet(benchmark::State& state) {
  std::vector<tletrack::ZvSatelliteData> records;
  std::string reason;
  if (!tletrack::LoadElementFile(TLETRACK_CATALOG, &records, &reason)) {
    state.SkipWithError(reason.c_str());
    return;
  }
  for (auto& record : records) tletrack::KepParser(&record);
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
