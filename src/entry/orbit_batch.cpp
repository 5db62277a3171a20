#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "entry/orbit_prepared.h"
#include "propagation/decay_search.h"
#include "propagation/model_time.h"
#include "propagation/prepared_trackers.h"
#include "propagation/sgp4_lanes.h"
#include "sky/sky.h"
#include "tletrack.h"

namespace tletrack {

namespace {

using model::kSgp4LaneBlock;
using model::kSgp4LaneFields;

// Evaluations handed to the lanes at a time: their buffers stay on the stack.
constexpr std::size_t kChunk = 256;
static_assert(kChunk % kSgp4LaneBlock == 0);

std::size_t Padded(std::size_t count) {
  return (count + kSgp4LaneBlock - 1) / kSgp4LaneBlock * kSgp4LaneBlock;
}

// The lanes' constants of an orbit, when it takes them at every moment but
// for what each lane reports: near-earth SGP4 with the full drag terms,
// whose perigee at the epoch lies clear of the decay rule's watch.
bool TakesLanes(const Orbit::Prepared& p, model::Sgp4Prepared const** sgp4) {
  *sgp4 = std::get_if<model::Sgp4Prepared>(&p.model);
  return *sgp4 != nullptr && model::Sgp4LanesTake(**sgp4) && !p.epoch_near_surface;
}

struct LaneChunk {
  std::array<double, kChunk> tsince, x, y, z, xdot, ydot, zdot, mean_a, mean_e, least_e;
  std::array<unsigned char, kChunk> common;

  // Whether lane j's state is the scalar path's: it kept to the common path
  // (which ends with a plainly ok state), and the decay rule, which the
  // lanes do not apply, has nothing to say at its moment.
  bool Stands(std::size_t j) const {
    if (common[j] == 0) return false;
    if (tsince[j] == 0) return true;
    return !model::MeanPerigeeNearSurface({mean_a[j], mean_e[j], least_e[j]});
  }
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

// Evaluations 0 .. count-1 at tsince[k], with the constants of column k
// (or column 0 of each quantity for all, when shared); done(k, chunk, j)
// receives each, lane j of the chunk.
template <typename Done>
void RunLanes(const std::array<const double*, kSgp4LaneFields>& constants, bool shared,
              const double* tsince, std::size_t count, const Done& done) {
  LaneChunk chunk;
  const model::Sgp4LaneResults results{
      chunk.x.data(),       chunk.y.data(),     chunk.z.data(),      chunk.xdot.data(),
      chunk.ydot.data(),    chunk.zdot.data(),  chunk.mean_a.data(), chunk.mean_e.data(),
      chunk.least_e.data(), chunk.common.data()};
  std::array<const double*, kSgp4LaneFields> at{};
  for (std::size_t start = 0; start < count; start += kChunk) {
    const std::size_t n = std::min(kChunk, count - start);
    const std::size_t padded = Padded(n);
    std::copy(tsince + start, tsince + start + n, chunk.tsince.begin());
    std::fill(chunk.tsince.begin() + static_cast<std::ptrdiff_t>(n),
              chunk.tsince.begin() + static_cast<std::ptrdiff_t>(padded), 0.0);
    for (int f = 0; f < kSgp4LaneFields; ++f) at[f] = shared ? constants[f] : constants[f] + start;
    model::EvaluateSgp4Lanes(at.data(), shared, chunk.tsince.data(), padded, results);
    for (std::size_t j = 0; j < n; ++j) done(start + j, chunk, j);
  }
}

}  // namespace

OrbitBatch::OrbitBatch(std::vector<Orbit> orbits) : orbits_(std::move(orbits)) {
  std::vector<std::array<double, kSgp4LaneFields>> columns;
  for (std::size_t i = 0; i < orbits_.size(); ++i) {
    const Orbit::Prepared& p = OrbitInternals::Of(orbits_[i]);
    const model::Sgp4Prepared* sgp4 = nullptr;
    if (TakesLanes(p, &sgp4)) {
      lanes_.push_back(i);
      model::Sgp4LaneConstants(p.record, *sgp4, columns.emplace_back().data());
    } else {
      scalar_.push_back(i);
    }
  }
  if (lanes_.empty()) return;
  // The padding lanes repeat the first orbit: harmless values, never read.
  stride_ = Padded(lanes_.size());
  constants_.resize(stride_ * kSgp4LaneFields);
  for (std::size_t k = 0; k < stride_; ++k) {
    const auto& column = columns[k < columns.size() ? k : 0];
    for (int f = 0; f < kSgp4LaneFields; ++f) constants_[f * stride_ + k] = column[f];
  }
}

void OrbitBatch::At(std::span<const double> minutes_since_epoch, std::span<State> states) const {
  const std::size_t n = std::min({orbits_.size(), minutes_since_epoch.size(), states.size()});
  for (const std::size_t i : scalar_) {
    if (i < n) states[i] = orbits_[i].At(minutes_since_epoch[i]);
  }
  if (lanes_.empty()) return;
  std::vector<double> tsince(lanes_.size());
  for (std::size_t k = 0; k < lanes_.size(); ++k) {
    tsince[k] = lanes_[k] < n ? minutes_since_epoch[lanes_[k]] : 0.0;
  }
  std::array<const double*, kSgp4LaneFields> constants{};
  for (int f = 0; f < kSgp4LaneFields; ++f) constants[f] = constants_.data() + f * stride_;
  RunLanes(constants, false, tsince.data(), lanes_.size(),
           [&](std::size_t k, const LaneChunk& chunk, std::size_t j) {
             const std::size_t i = lanes_[k];
             if (i >= n) return;
             states[i] = chunk.Stands(j) ? chunk.StateOf(j) : orbits_[i].At(tsince[k]);
           });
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
  if (lanes_.empty()) return;
  // As RecordAt stamps the record before its tracker runs.
  std::vector<double> tsince(lanes_.size());
  for (std::size_t k = 0; k < lanes_.size(); ++k) {
    const std::size_t i = lanes_[k];
    if (i >= n) continue;
    ZvSatelliteData& r = records[i];
    r = OrbitInternals::Of(orbits_[i]).record;
    r.TimeT = TimeT;
    r.iflag = 1;
    model::StampModelTime(OrbitInternals::Of(orbits_[i]).epoch, &r);
    tsince[k] = r.DeltaT;
  }
  std::array<const double*, kSgp4LaneFields> constants{};
  for (int f = 0; f < kSgp4LaneFields; ++f) constants[f] = constants_.data() + f * stride_;
  RunLanes(constants, false, tsince.data(), lanes_.size(),
           [&](std::size_t k, const LaneChunk& chunk, std::size_t j) {
             const std::size_t i = lanes_[k];
             if (i >= n) return;
             ZvSatelliteData& r = records[i];
             if (!chunk.Stands(j)) {
               OrbitInternals::Of(orbits_[i]).Run(&r);
               return;
             }
             // Run's steps with the lanes' state: a near-earth orbit has no
             // deep-space day count to leave.
             chunk.WriteInto(j, &r);
             r.iflag = 0;
             globe(&r);
           });
}

void AtMoments(const Orbit& orbit, std::span<const double> minutes_since_epoch,
               std::span<State> states) {
  const std::size_t n = std::min(minutes_since_epoch.size(), states.size());
  const Orbit::Prepared& p = OrbitInternals::Of(orbit);
  const model::Sgp4Prepared* sgp4 = nullptr;
  if (!TakesLanes(p, &sgp4)) {
    for (std::size_t i = 0; i < n; ++i) states[i] = orbit.At(minutes_since_epoch[i]);
    return;
  }
  std::array<double, kSgp4LaneFields> values{};
  model::Sgp4LaneConstants(p.record, *sgp4, values.data());
  std::array<const double*, kSgp4LaneFields> constants{};
  for (int f = 0; f < kSgp4LaneFields; ++f) constants[f] = &values[f];
  RunLanes(constants, true, minutes_since_epoch.data(), n,
           [&](std::size_t i, const LaneChunk& chunk, std::size_t j) {
             states[i] = chunk.Stands(j) ? chunk.StateOf(j) : orbit.At(minutes_since_epoch[i]);
           });
}

void RecordsAt(const Orbit& orbit, std::span<const std::int64_t> clock_times,
               std::span<ZvSatelliteData> records) {
  const std::size_t n = std::min(clock_times.size(), records.size());
  const Orbit::Prepared& p = OrbitInternals::Of(orbit);
  const model::Sgp4Prepared* sgp4 = nullptr;
  if (!TakesLanes(p, &sgp4)) {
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
  std::array<double, kSgp4LaneFields> values{};
  model::Sgp4LaneConstants(p.record, *sgp4, values.data());
  std::array<const double*, kSgp4LaneFields> constants{};
  for (int f = 0; f < kSgp4LaneFields; ++f) constants[f] = &values[f];
  RunLanes(constants, true, tsince.data(), n,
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
