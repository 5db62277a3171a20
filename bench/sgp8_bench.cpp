// Cost of one evaluation of the most accurate family: every call re-derives
// its epoch terms (and for SDP8 rebuilds the deep-space state).
#include <benchmark/benchmark.h>

#include "support/catalogue_sets.h"
#include "tletrack.h"

namespace {

using tletrack::bench::CatalogueSets;
using tletrack::bench::EvaluateInTurn;

void BM_Sgp8NearEarthCatalog(benchmark::State& state) {
  EvaluateInTurn(state, CatalogueSets(state, tletrack::kTrackerSgp4), tletrack::sgp8, 97.0);
}
BENCHMARK(BM_Sgp8NearEarthCatalog);

void BM_Sdp8DeepSpaceCatalog(benchmark::State& state) {
  EvaluateInTurn(state, CatalogueSets(state, tletrack::kTrackerSdp4), tletrack::sdp8, 97.0);
}
BENCHMARK(BM_Sdp8DeepSpaceCatalog);

}  // namespace
