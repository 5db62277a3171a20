// A fixed amount of evaluations for counting instructions (run.sh counts
// them with callgrind): the catalogue's sets of one kind, one At at a time
// or through the batch, each 50 times a minute apart from a day after
// their epochs, on the vector target given (the best one by default).
//
// tletrack_evaluations FAMILY KIND WAY [TARGET]
//   FAMILY sgp | better | best, KIND near | deep, WAY one | batch,
//   TARGET a name such as AVX2 (one this processor runs).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "propagation/sgp4_lanes.h"
#include "tletrack.h"

namespace {

constexpr int kRounds = 50;

// Kept apart so that callgrind can count them alone.
__attribute__((noinline)) void OneByOne(const std::vector<tletrack::Orbit>& orbits, double t,
                                        std::vector<tletrack::State>* states) {
  for (std::size_t i = 0; i < orbits.size(); ++i) (*states)[i] = orbits[i].At(t);
}

__attribute__((noinline)) void InOneCall(const tletrack::OrbitBatch& batch,
                                         const std::vector<double>& minutes,
                                         std::vector<tletrack::State>* states) {
  batch.At(minutes, *states);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s sgp|better|best near|deep one|batch [TARGET]\n", argv[0]);
    return 2;
  }
  const std::string family_word = argv[1];
  const tletrack::Family family = family_word == "sgp"    ? tletrack::Family::sgp
                                  : family_word == "best" ? tletrack::Family::best
                                                          : tletrack::Family::better;
  const bool deep = std::strcmp(argv[2], "deep") == 0;
  const bool batch_way = std::strcmp(argv[3], "batch") == 0;
  if (argc > 4) {
    bool found = false;
    for (const std::int64_t target : tletrack::model::VectorTargets()) {
      if (std::strcmp(tletrack::model::VectorTargetName(target), argv[4]) == 0) {
        tletrack::model::ForceVectorTarget(target);
        found = true;
      }
    }
    if (!found) {
      std::fprintf(stderr, "no target %s here\n", argv[4]);
      return 2;
    }
  }
  std::vector<tletrack::ZvSatelliteData> sets;
  std::string reason;
  if (!tletrack::LoadElementFile(TLETRACK_CATALOG, &sets, &reason)) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  std::vector<tletrack::Orbit> orbits;
  for (tletrack::ZvSatelliteData& set : sets) {
    tletrack::KepParser(&set);
    if ((set.tracker == tletrack::kTrackerSdp4) == deep) orbits.emplace_back(set, family);
  }
  const tletrack::OrbitBatch batch(orbits);
  std::vector<tletrack::State> states(orbits.size());
  std::vector<double> minutes(orbits.size());
  for (int round = 0; round < kRounds; ++round) {
    const double t = 1440.0 + round;
    if (batch_way) {
      for (double& m : minutes) m = t;
      InOneCall(batch, minutes, &states);
    } else {
      OneByOne(orbits, t, &states);
    }
  }
  std::printf("%zu evaluations on %s\n", orbits.size() * kRounds, tletrack::BatchTarget());
  return 0;
}
