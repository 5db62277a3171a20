// Cost of one evaluation, record path against prepared orbit, for the
// catalogue's near-earth and deep-space sets at 1 day, 30 days and 9 years
// after their epochs. Each iteration evaluates the next set on a grid of one
// minute steps across a day from that offset; the orbits are built before
// the timing, and resonance checkpoints fill while it runs (amortised).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "support/catalogue_sets.h"
#include "tletrack.h"

namespace {

using tletrack::bench::CatalogueSets;

constexpr double kDay = 1440.0;
constexpr double kGridSteps = 1440.0;  // one-minute steps over a day

double OffsetOf(int index) {
  static const double kOffsets[] = {kDay, 30 * kDay, 9 * 365.25 * kDay};
  return kOffsets[index];
}

// Arguments: parsed tracker code (1 near-earth, 2 deep-space), offset index.
void BM_RecordPath(benchmark::State& state) {
  const int parsed = static_cast<int>(state.range(0));
  const std::vector<tletrack::ZvSatelliteData> sets = CatalogueSets(state, parsed);
  if (sets.empty()) return;
  void (*model)(tletrack::ZvSatelliteData*) =
      parsed == tletrack::kTrackerSgp4 ? tletrack::sgp4 : tletrack::sdp4;
  const double offset = OffsetOf(static_cast<int>(state.range(1)));
  std::size_t i = 0;
  double step = 0;
  for (auto _ : state) {
    tletrack::ZvSatelliteData copy = sets[i];
    copy.DeltaT = offset + step;
    model(&copy);
    benchmark::DoNotOptimize(copy.x);
    if (++i == sets.size()) {
      i = 0;
      if (++step == kGridSteps) step = 0;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Prepared orbits (better family) of the catalogue sets range(0) picks.
std::vector<tletrack::Orbit> BetterOrbits(benchmark::State& state) {
  std::vector<tletrack::Orbit> orbits;
  for (const tletrack::ZvSatelliteData& set :
       CatalogueSets(state, static_cast<int>(state.range(0)))) {
    orbits.emplace_back(set, tletrack::Family::better);
  }
  return orbits;
}

void BM_Orbit(benchmark::State& state) {
  const std::vector<tletrack::Orbit> orbits = BetterOrbits(state);
  if (orbits.empty()) return;
  const double offset = OffsetOf(static_cast<int>(state.range(1)));
  std::size_t i = 0;
  double step = 0;
  for (auto _ : state) {
    const tletrack::State s = orbits[i].At(offset + step);
    benchmark::DoNotOptimize(s);
    if (++i == orbits.size()) {
      i = 0;
      if (++step == kGridSteps) step = 0;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The same grid walked one orbit at a time, as an ephemeris walks it.
void BM_OrbitGridPerSet(benchmark::State& state) {
  const std::vector<tletrack::Orbit> orbits = BetterOrbits(state);
  if (orbits.empty()) return;
  const double offset = OffsetOf(static_cast<int>(state.range(1)));
  std::size_t i = 0;
  double step = 0;
  for (auto _ : state) {
    const tletrack::State s = orbits[i].At(offset + step);
    benchmark::DoNotOptimize(s);
    if (++step == kGridSteps) {
      step = 0;
      if (++i == orbits.size()) i = 0;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void Grid(benchmark::internal::Benchmark* b) {
  for (const int parsed : {tletrack::kTrackerSgp4, tletrack::kTrackerSdp4}) {
    for (const int offset : {0, 1, 2}) b->Args({parsed, offset});
  }
  b->ArgNames({"deep", "offset"});
}
BENCHMARK(BM_RecordPath)->Apply(Grid);
BENCHMARK(BM_Orbit)->Apply(Grid);
BENCHMARK(BM_OrbitGridPerSet)->Apply(Grid);

// Building the orbits of the catalogue's sets (both kinds).
void BM_BuildOrbit(benchmark::State& state) {
  const std::vector<tletrack::ZvSatelliteData> sets = tletrack::bench::ParsedCatalogue(state);
  if (sets.empty()) return;
  std::size_t i = 0;
  for (auto _ : state) {
    const tletrack::Orbit orbit(sets[i], tletrack::Family::better);
    benchmark::DoNotOptimize(&orbit);
    if (++i == sets.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BuildOrbit);

}  // namespace
