// Decay that stays decayed. A model says at each moment whether it has run
// out or put the object under the surface; the object counts as decayed from
// the first such moment on (forward from the epoch, and backward from it for
// times before the epoch), and is tracked until then even when its mean
// perigee already lies inside the Earth.
//
// Why the status is monotone. An evaluation at t is decayed when the model
// is down at t, or when the mean orbit at the epoch or at t lies within the
// watch and |t| reaches the first decayed moment F of t's side. F belongs
// to the record and the side alone: the search visits the same moments
// whatever its limit, so the record path (searching up to t on each call)
// and a prepared orbit (searching once) agree on whether |t| >= |F|. Beyond
// F every watched time is decayed; a moment the model calls down lies at or
// beyond F, because the search finds every such moment:
// - it first looks for a lasting descent (doubling steps from the epoch,
//   whether the object is down by the next perigee, then bisection), then
//   sweeps from the epoch up to that descent or the limit for anything
//   earlier;
// - the sweep strides while the mean orbit clears the models' conditions
//   (mean perigee, semi-major axis, the least eccentricity of SGP4's swing)
//   by more than the periodic terms reach, each stride half the margin
//   over its rate of fall; inside that reach it takes each revolution,
//   probing every perigee pass (and its least radius when it comes within
//   kRefineKm), or steps of ten minutes where the mean orbit itself is at a
//   bound.
// The watch is monotone in the same way: a mean orbit that keeps its trend
// cannot enter it and leave it again unseen by both ends; the models' mean
// orbits keep their trend (drag lowers the perigee; SGP4's eccentricity
// swing is watched by its least value; SGP8's drag power law ends the model
// where it diverges).
// What this rests on: periodic terms that move a perigee by less than the
// reach (widened as 1 / (1 - e) near a parabola); a mean orbit that does not
// turn within a stride; a perigee pass whose least radius lies within an
// eighth of a revolution of the osculating perigee. After kSweepProbes
// probes the sweep stops: inside the reach, that moment is the first
// decayed one (nothing before it went unswept, everything after is
// decayed); outside it the lasting descent stands.
//
// For sets whose mean perigee a(1 - |e|) is not within kDecayWatchKm (over
// 1 - |e|) of the surface at the epoch or the evaluated time, and whose
// eccentricity does not swing below zero, the rule costs one mean-motion
// recovery.
#pragma once

#include <cstddef>

#include "propagation/tracker_output.h"
#include "tletrack.h"

namespace tletrack::model {

constexpr double kDecayWatchKm = 100.0;

// One model evaluation: the tracker's own result in x..zdot (a position, the
// decayed mark or the invalid one) and the mean orbit it reached, at the
// record's DeltaT. Either a record tracker (which prepares on every call) or
// a prepared orbit's model bound to its prepared state.
class TrackerModel {
 public:
  using Function = MeanOrbit (*)(ZvSatelliteData*);
  using Bound = MeanOrbit (*)(const void* prepared, ZvSatelliteData*);
  TrackerModel(Function function = nullptr)
      : function_(function) {}  // NOLINT: a function is a model
  TrackerModel(Bound bound, const void* prepared) : bound_(bound), prepared_(prepared) {}

  MeanOrbit operator()(ZvSatelliteData* SatStat) const {
    return bound_ != nullptr ? bound_(prepared_, SatStat) : function_(SatStat);
  }
  bool operator==(std::nullptr_t) const { return function_ == nullptr && bound_ == nullptr; }

 private:
  Function function_ = nullptr;
  Bound bound_ = nullptr;
  const void* prepared_ = nullptr;
};

// The models of the five tracker codes; nullptr for any other code.
TrackerModel ModelOf(int tracker);

// Whether the evaluated record carries a position (neither mark).
bool HasPosition(const ZvSatelliteData& evaluated);

// Whether the search applies to an evaluation of `record` whose model
// reached `mean` at its time: the mean perigee within kDecayWatchKm of the
// surface there or at the epoch.
bool NearSurfaceInSpan(const ZvSatelliteData& record, const MeanOrbit& mean);
// Its two halves: the mean perigee at the time, and the epoch's.
bool MeanPerigeeNearSurface(const MeanOrbit& mean);
bool EpochPerigeeNearSurface(const ZvSatelliteData& record);

// FirstDecayedMinute with the model given.
double FirstDecayedMinuteOf(const ZvSatelliteData& record, TrackerModel model, double limit);

// Whether an evaluation at tsince that its model calls ok is decayed by the
// first decayed moments found before: forward for tsince > 0 (forward <=
// tsince), backward for tsince < 0 (backward >= tsince).
bool DecayedBy(double forward, double backward, double tsince);

// The record path: runs the model on SatStat at its DeltaT and writes the
// decayed mark when an earlier moment in the span was decayed.
// FirstDecayedMinute of a record with a model of its own: a tracker may give
// its search a faster way to the same probes.
using DecaySearchOf = double (*)(const ZvSatelliteData& record, double limit);
void TrackWithDecay(ZvSatelliteData* SatStat, TrackerModel model, DecaySearchOf search = nullptr);

// The deep-space trackers' searches (their probes share one preparation).
double Sdp4FirstDecayedMinute(const ZvSatelliteData& record, double limit);
double Sdp8FirstDecayedMinute(const ZvSatelliteData& record, double limit);

// The first decayed moments of a record after and before the epoch
// (+infinity and -infinity for none).
struct DecayMoments {
  double forward, backward;
};

// The rule TrackWithDecay applies after its model has written `evaluated`
// (x..zdot) at tsince and reached `mean`: record holds the elements.
// known(search, &moments) gives the first decayed moments (either direction
// may stand for the search up to tsince, which gives the same answer): with
// search false only when they are at hand without a search, so that the
// cheap tests come first. `epoch_near`, when given, is
// EpochPerigeeNearSurface(record) found before.
template <typename Known>
void ApplyDecayRule(const ZvSatelliteData& record, TrackerModel model, double tsince,
                    const MeanOrbit& mean, ZvSatelliteData* evaluated, const Known& known,
                    const bool* epoch_near = nullptr);

// Whether the object was down a revolution before tsince already, from the
// evaluated position at tsince (a shortcut of the rule: coming down lasts).
bool DownARevolutionAgo(const ZvSatelliteData& record, TrackerModel model, double tsince,
                        const ZvSatelliteData& evaluated);

template <typename Known>
void ApplyDecayRule(const ZvSatelliteData& record, TrackerModel model, double tsince,
                    const MeanOrbit& mean, ZvSatelliteData* evaluated, const Known& known,
                    const bool* epoch_near) {
  if (tsince == 0) return;
  // Far from the ground, as nearly every evaluation is, nothing else matters.
  const bool near = epoch_near != nullptr ? *epoch_near || MeanPerigeeNearSurface(mean)
                                          : NearSurfaceInSpan(record, mean);
  if (!near || !HasPosition(*evaluated)) return;
  // Either test makes the evaluation decayed; moments at hand go first.
  DecayMoments moments{};
  const bool at_hand = known(false, &moments);
  if (at_hand && DecayedBy(moments.forward, moments.backward, tsince)) {
    WriteDecayed(evaluated);
    return;
  }
  // Down a revolution ago already: since coming down lasts, the search
  // would end before this moment (and costs far more on a stale set).
  if (DownARevolutionAgo(record, model, tsince, *evaluated)) {
    WriteDecayed(evaluated);
    return;
  }
  if (at_hand || !known(true, &moments)) return;
  if (DecayedBy(moments.forward, moments.backward, tsince)) WriteDecayed(evaluated);
}

}  // namespace tletrack::model
