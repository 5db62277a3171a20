#include <benchmark/benchmark.h>

#include <cstdint>

#include "sky/aos_prediction.h"
#include "support/catalogue_sets.h"
#include "tletrack.h"

namespace {

constexpr std::int64_t kStart = 1515974400;  // 2018-01-15 00:00 UTC, within the catalogue's epochs
constexpr std::int64_t kDay = 86400;
constexpr double kDegree = 0.017453292519943295;
const tletrack::Station kSphere{52.2053 * kDegree, 0.1218 * kDegree, 0.0,
                                tletrack::StationModel::spherical};
const tletrack::Station kEllipsoid{52.2053 * kDegree, 0.1218 * kDegree, 0.02,
                                   tletrack::StationModel::geodetic};

enum class Step { own, one_degree };

// The pass list's scan for one object over a day: rise, set, rise, ...
// each with the step of the search itself or the one that finds every pass
// that climbs to 1 degree. Returns the passes found.
int PassesOfTheDay(const tletrack::ZvSatelliteData& record, const tletrack::Station& station,
                   Step step) {
  int passes = 0;
  std::int64_t cursor = kStart;
  while (cursor < kStart + kDay) {
    tletrack::ZvSatelliteData at = record;
    at.TimeT = cursor;
    at.iflag = 1;
    tletrack::Viewpoint(&at);
    if (tletrack::StatusOf(at) != tletrack::EvaluationStatus::ok) break;
    const std::int64_t delta = step == Step::own
                                   ? tletrack::sky::AosStep(at)
                                   : tletrack::sky::PassStep(at, 1.0 * kDegree, 6378.137);
    if (delta == 0) break;
    const std::int64_t rise =
        tletrack::AOS_LOS(record, cursor, kStart + kDay + 2 * delta + 1, station, 1, false, delta);
    if (rise <= cursor || rise >= kStart + kDay) break;
    ++passes;
    const std::int64_t set =
        tletrack::AOS_LOS(record, rise, kStart + 2 * kDay, station, 0, false, delta);
    if (set <= rise) break;
    cursor = set;
  }
  return passes;
}

// Time per object (items) for the whole catalogue with SGP4/SDP4.
void BM_PassListOfTheCatalogue(benchmark::State& state, const tletrack::Station& station,
                               Step step) {
  const std::vector<tletrack::ZvSatelliteData> records = tletrack::bench::ParsedCatalogue(state);
  for (auto _ : state) {
    int passes = 0;
    for (const auto& record : records) passes += PassesOfTheDay(record, station, step);
    state.counters["passes"] = passes;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
}
BENCHMARK_CAPTURE(BM_PassListOfTheCatalogue, SphereOwnStep, kSphere, Step::own)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassListOfTheCatalogue, GeodeticOwnStep, kEllipsoid, Step::own)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassListOfTheCatalogue, GeodeticOneDegree, kEllipsoid, Step::one_degree)
    ->Unit(benchmark::kMillisecond);

}  // namespace
