#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "entry/orbit_prepared.h"
#include "propagation/model_time.h"
#include "propagation/prepared_trackers.h"
#include "propagation/sgp4_lanes.h"
#include "sky/sky.h"
#include "tletrack.h"

namespace tletrack {

namespace {

using model::kSgp4LaneBlock;

// Evaluations handed to the lanes at a time: their buffers stay on the stack.
constexpr std::size_t kChunk = 256;
static_assert(kChunk % kSgp4LaneBlock == 0);
constexpr int kMostFields = std::max<int>(model::kSgp4LaneFields, model::kSgpLaneFields);
using Column = std::array<double, kMostFields>;
using Pointers = std::array<const double*, kMostFields>;

std::size_t Padded(std::size_t count) {
  return (count + kSgp4LaneBlock - 1) / kSgp4LaneBlock * kSgp4LaneBlock;
}

// The models that have lanes, and how many constants each reads.
enum class LaneModel { none, sgp4, sgp };
int FieldsOf(LaneModel model) {
  return model == LaneModel::sgp4 ? int{model::kSgp4LaneFields} : int{model::kSgpLaneFields};
}

// Which lanes an orbit takes at every moment, but for what each lane
// reports, with its constants: near-earth SGP4 with the full drag terms, or
// SGP; in either case with a perigee at the epoch clear of the decay rule's
// watch.
LaneModel LanesOf(const Orbit::Prepared& p, Column* column) {
  if (p.epoch_near_surface) return LaneModel::none;
  if (const auto* sgp4 = std::get_if<model::Sgp4Prepared>(&p.model)) {
    if (!model::Sgp4LanesTake(*sgp4)) return LaneModel::none;
    model::Sgp4LaneConstants(p.record, *sgp4, column->data());
    return LaneModel::sgp4;
  }
  if (const auto* sgp = std::get_if<model::SgpPrepared>(&p.model)) {
    if (!model::SgpLanesTake(*sgp)) return LaneModel::none;
    model::SgpLaneConstants(p.record, *sgp, column->data());
    return LaneModel::sgp;
  }
  return LaneModel::none;
}

struct LaneChunk {
  std::array<double, kChunk> tsince, x, y, z, xdot, ydot, zdot, mean_a, mean_e, least_e;
  std::array<unsigned char, kChunk> common;

  // Whether lane j's state is the scalar path's: it kept to the common path
  // (which ends with a plainly ok state, and where the decay rule has
  // nothing to say).
  bool Stands(std::size_t j) const { return common[j] != 0; }
  State StateOf(std::size_t j) const {
    return {{x[j], y[j], z[j]}, {xdot[j], ydot[j], zdot[j]}, EvaluationStatus::ok};
  }
  void WriteInto(std::size_t j, ZvSatelliteData* r) const {
    r->x = x[j];
    r->y = y[j];
    r->z = z[j];
    r->xdot = xdot[j];
    r->ydot = ydot[j];
    r->zdot = zdot[j];
  }
};

// Evaluations 0 .. count-1 of `model` at tsince[k], with the constants of
// column k (or column 0 of each quantity for all, when shared);
// done(k, chunk, j) receives each, lane j of the chunk.
template <typename Done>
void RunLanes(LaneModel model, const Pointers& constants, bool shared, const double* tsince,
              std::size_t count, const Done& done) {
  LaneChunk chunk;
  const model::LaneResults results{chunk.x.data(),      chunk.y.data(),      chunk.z.data(),
                                   chunk.xdot.data(),   chunk.ydot.data(),   chunk.zdot.data(),
                                   chunk.mean_a.data(), chunk.mean_e.data(), chunk.least_e.data(),
                                   chunk.common.data()};
  const int fields = FieldsOf(model);
  Pointers at{};
  for (std::size_t start = 0; start < count; start += kChunk) {
    const std::size_t n = std::min(kChunk, count - start);
    const std::size_t padded = Padded(n);
    std::copy(tsince + start, tsince + start + n, chunk.tsince.begin());
    std::fill(chunk.tsince.begin() + static_cast<std::ptrdiff_t>(n),
              chunk.tsince.begin() + static_cast<std::ptrdiff_t>(padded), 0.0);
    for (int f = 0; f < fields; ++f) at[f] = shared ? constants[f] : constants[f] + start;
    if (model == LaneModel::sgp4) {
      model::EvaluateSgp4Lanes(at.data(), shared, chunk.tsince.data(), padded, results);
    } else {
      model::EvaluateSgpLanes(at.data(), shared, chunk.tsince.data(), padded, results);
    }
    for (std::size_t j = 0; j < n; ++j) done(start + j, chunk, j);
  }
}

// Each quantity's entries of a group of orbits, one after the other.
template <typename Lanes>
Pointers PointersOf(const Lanes& lanes, LaneModel model) {
  Pointers constants{};
  for (int f = 0; f < FieldsOf(model); ++f) {
    constants[f] = lanes.constants.data() + static_cast<std::size_t>(f) * lanes.stride;
  }
  return constants;
}

// The constants of one orbit, one entry per quantity.
Pointers PointersOf(const Column& column) {
  Pointers constants{};
  for (int f = 0; f < kMostFields; ++f) constants[f] = &column[f];
  return constants;
}

}  // namespace

OrbitBatch::OrbitBatch(std::vector<Orbit> orbits) : orbits_(std::move(orbits)) {
  std::vector<Column> sgp4_columns, sgp_columns;
  for (std::size_t i = 0; i < orbits_.size(); ++i) {
    Column column{};
    switch (LanesOf(OrbitInternals::Of(orbits_[i]), &column)) {
      case LaneModel::sgp4:
        sgp4_.orbits.push_back(i);
        sgp4_columns.push_back(column);
        break;
      case LaneModel::sgp:
        sgp_.orbits.push_back(i);
        sgp_columns.push_back(column);
        break;
      case LaneModel::none: scalar_.push_back(i); break;
    }
  }
  auto lay_out = [](Lanes* lanes, const std::vector<Column>& columns, int fields) {
    if (columns.empty()) return;
    // The padding lanes repeat the first orbit: harmless values, never read.
    lanes->stride = Padded(columns.size());
    lanes->constants.resize(lanes->stride * static_cast<std::size_t>(fields));
    for (std::size_t k = 0; k < lanes->stride; ++k) {
      const Column& column = columns[k < columns.size() ? k : 0];
      for (int f = 0; f < fields; ++f) {
        lanes->constants[static_cast<std::size_t>(f) * lanes->stride + k] = column[f];
      }
    }
  };
  lay_out(&sgp4_, sgp4_columns, model::kSgp4LaneFields);
  lay_out(&sgp_, sgp_columns, model::kSgpLaneFields);
}

void OrbitBatch::At(std::span<const double> minutes_since_epoch, std::span<State> states) const {
  const std::size_t n = std::min({orbits_.size(), minutes_since_epoch.size(), states.size()});
  for (const std::size_t i : scalar_) {
    if (i < n) states[i] = orbits_[i].At(minutes_since_epoch[i]);
  }
  for (const auto& pair : {std::pair{&sgp4_, LaneModel::sgp4}, {&sgp_, LaneModel::sgp}}) {
    // Named, not bound: a lambda below takes them, which not every compiler allows of bindings.
    const auto* const lanes = pair.first;
    const LaneModel model = pair.second;
    if (lanes->orbits.empty()) continue;
    std::vector<double> tsince(lanes->orbits.size());
    for (std::size_t k = 0; k < tsince.size(); ++k) {
      tsince[k] = lanes->orbits[k] < n ? minutes_since_epoch[lanes->orbits[k]] : 0.0;
    }
    RunLanes(model, PointersOf(*lanes, model), false, tsince.data(), tsince.size(),
             [&](std::size_t k, const LaneChunk& chunk, std::size_t j) {
               const std::size_t i = lanes->orbits[k];
               if (i >= n) return;
               states[i] = chunk.Stands(j) ? chunk.StateOf(j) : orbits_[i].At(tsince[k]);
             });
  }
}

void OrbitBatch::AtClock(std::int64_t TimeT, std::span<State> states) const {
  std::vector<double> minutes(orbits_.size());
  for (std::size_t i = 0; i < orbits_.size(); ++i) minutes[i] = orbits_[i].MinutesSinceEpoch(TimeT);
  At(minutes, states);
}

void OrbitBatch::RecordsAt(std::int64_t TimeT, std::span<ZvSatelliteData> records) const {
  const std::size_t n = std::min(orbits_.size(), records.size());
  for (const std::size_t i : scalar_) {
    if (i < n) records[i] = orbits_[i].RecordAt(TimeT);
  }
  for (const auto& pair : {std::pair{&sgp4_, LaneModel::sgp4}, {&sgp_, LaneModel::sgp}}) {
    // Named, not bound: a lambda below takes them, which not every compiler allows of bindings.
    const auto* const lanes = pair.first;
    const LaneModel model = pair.second;
    if (lanes->orbits.empty()) continue;
    // As RecordAt stamps the record before its tracker runs.
    std::vector<double> tsince(lanes->orbits.size());
    for (std::size_t k = 0; k < tsince.size(); ++k) {
      const std::size_t i = lanes->orbits[k];
      if (i >= n) continue;
      const Orbit::Prepared& p = OrbitInternals::Of(orbits_[i]);
      ZvSatelliteData& r = records[i];
      r = p.record;
      r.TimeT = TimeT;
      r.iflag = 1;
      model::StampModelTime(p.epoch, &r);
      tsince[k] = r.DeltaT;
    }
    RunLanes(model, PointersOf(*lanes, model), false, tsince.data(), tsince.size(),
             [&](std::size_t k, const LaneChunk& chunk, std::size_t j) {
               const std::size_t i = lanes->orbits[k];
               if (i >= n) return;
               ZvSatelliteData& r = records[i];
               if (!chunk.Stands(j)) {
                 OrbitInternals::Of(orbits_[i]).Run(&r);
                 return;
               }
               // Run's steps with the lanes' state: a near-earth orbit has
               // no deep-space day count to leave.
               chunk.WriteInto(j, &r);
               r.iflag = 0;
               globe(&r);
             });
  }
}

void AtMoments(const Orbit& orbit, std::span<const double> minutes_since_epoch,
               std::span<State> states) {
  const std::size_t n = std::min(minutes_since_epoch.size(), states.size());
  Column column{};
  const LaneModel model = LanesOf(OrbitInternals::Of(orbit), &column);
  if (model == LaneModel::none) {
    for (std::size_t i = 0; i < n; ++i) states[i] = orbit.At(minutes_since_epoch[i]);
    return;
  }
  RunLanes(model, PointersOf(column), true, minutes_since_epoch.data(), n,
           [&](std::size_t i, const LaneChunk& chunk, std::size_t j) {
             states[i] = chunk.Stands(j) ? chunk.StateOf(j) : orbit.At(minutes_since_epoch[i]);
           });
}

void RecordsAt(const Orbit& orbit, std::span<const std::int64_t> clock_times,
               std::span<ZvSatelliteData> records) {
  const std::size_t n = std::min(clock_times.size(), records.size());
  const Orbit::Prepared& p = OrbitInternals::Of(orbit);
  Column column{};
  const LaneModel model = LanesOf(p, &column);
  if (model == LaneModel::none) {
    for (std::size_t i = 0; i < n; ++i) records[i] = orbit.RecordAt(clock_times[i]);
    return;
  }
  std::vector<double> tsince(n);
  for (std::size_t i = 0; i < n; ++i) {
    ZvSatelliteData& r = records[i];
    r = p.record;
    r.TimeT = clock_times[i];
    r.iflag = 1;
    model::StampModelTime(p.epoch, &r);
    tsince[i] = r.DeltaT;
  }
  RunLanes(model, PointersOf(column), true, tsince.data(), n,
           [&](std::size_t i, const LaneChunk& chunk, std::size_t j) {
             ZvSatelliteData& r = records[i];
             if (!chunk.Stands(j)) {
               p.Run(&r);
               return;
             }
             chunk.WriteInto(j, &r);
             r.iflag = 0;
             globe(&r);
           });
}

const char* BatchTarget() { return model::VectorTarget(); }

}  // namespace tletrack
