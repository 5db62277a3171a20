/*
 * Times how fast the catalogue is read: whole files through LoadElementFile, as the plain
 * catalogue and in three OMM forms, and KepParser alone over records already in memory.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/catalogue_sets.h"
#include "tletrack.h"

namespace {

void BM_ReadCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    // Made anew in each round, so allocating and freeing the records is part of the time.
    std::vector<tletrack::ZvSatelliteData> records;
    std::string reason;
    if (!tletrack::LoadElementFile(TLETRACK_CATALOG, &records, &reason)) {
      state.SkipWithError(reason.c_str());
      return;
    }
    benchmark::DoNotOptimize(records.data());
    state.counters["sets"] = static_cast<double>(records.size());
  }
}
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMillisecond);

// The same catalogue in each OMM form; the argument picks the form.
void BM_ReadOmmCatalogue(benchmark::State& state) {
  // The order matches the arguments 0 to 2 registered below; a further form needs the range there
  // widened too.
  static const char* const kForms[] = {"csv", "json", "xml"};
  const std::string path =
      std::string(TLETRACK_TEST_DATA_DIR) + "/catalog-2018.omm." + kForms[state.range(0)];
  state.SetLabel(kForms[state.range(0)]);
  for (auto _ : state) {
    std::vector<tletrack::ZvSatelliteData> records;
    std::string reason;
    if (!tletrack::LoadElementFile(path, &records, &reason)) {
      state.SkipWithError(reason.c_str());
      return;
    }
    benchmark::DoNotOptimize(records.data());
    state.counters["sets"] = static_cast<double>(records.size());
  }
}
BENCHMARK(BM_ReadOmmCatalogue)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ParseCatalogue(benchmark::State& state) {
  std::vector<tletrack::ZvSatelliteData> records = tletrack::bench::ParsedCatalogue(state);
  for (auto _ : state) {
    // Parsed in place, round after round on the same records, so that no copying is timed.
    for (auto& record : records) tletrack::KepParser(&record);
    benchmark::ClobberMemory();
  }
  // Counts records, not rounds, so the reported rate is in element sets per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
}
BENCHMARK(BM_ParseCatalogue)->Unit(benchmark::kMicrosecond);

}  // namespace
