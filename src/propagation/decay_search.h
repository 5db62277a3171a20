// Decay that stays decayed. A model says at each moment whether it has run
// out or put the object under the surface; the object counts as decayed from
// the first such moment on (forward from the epoch, and backward from it for
// times before the epoch), and is tracked until then even when its mean
// perigee already lies inside the Earth.
//
// The first moment is searched only when the mean perigee a(1 - |e|) comes
// within kDecayWatchKm of the surface at the epoch or at the evaluated time;
// for every other evaluation the rule costs one mean-motion recovery. The
// search asks at doubling times from the epoch (1, 2, 4 ... minutes) whether
// the object is down by the next perigee of its osculating orbit, bisects the
// first bracket to within an eighth of a revolution and then bisects the
// moment itself: some 100 model evaluations, whatever the span. It takes
// coming down as lasting; a perigee that dips under the surface and rises
// again before a later lasting descent may be passed over.
//
// The record path (sgp4() and the other trackers) runs the search up to the
// evaluated time on every call; a prepared orbit runs FirstDecayedMinute once
// in each direction and keeps the two results: both give the same status,
// because the search visits the same moments whatever its limit.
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
  TrackerModel(Function function = nullptr) : function_(function) {}  // NOLINT: a function is a model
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
void TrackWithDecay(ZvSatelliteData* SatStat, TrackerModel model);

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
  if (tsince == 0 || !HasPosition(*evaluated)) return;
  const bool near = epoch_near != nullptr ? MeanPerigeeNearSurface(mean) || *epoch_near
                                          : NearSurfaceInSpan(record, mean);
  if (!near) return;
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
