/*
 * Grades an evaluated record by its state and altitude, and gives each grade a fixed text.
 */
#include <cmath>
#include <initializer_list>

#include "entry/entry.h"
#include "tletrack.h"

namespace tletrack {

EvaluationStatus StatusOf(const ZvSatelliteData& evaluated) {
  const ZvSatelliteData& s = evaluated;
  // Finiteness is tested first: a NaN altitude fails the comparison with zero below and would
  // otherwise count as ok.
  for (const double v : {s.x, s.y, s.z, s.xdot, s.ydot, s.zdot, s.GeodeticAltitude}) {
    if (!std::isfinite(v)) return EvaluationStatus::invalid;
  }
  if (s.GeodeticAltitude <= 0) return EvaluationStatus::decayed;
  return EvaluationStatus::ok;
}

const char* StatusText(EvaluationStatus status) {
  switch (status) {
    case EvaluationStatus::ok: return "ok";
    case EvaluationStatus::decayed: return "decayed";
    case EvaluationStatus::invalid: return "invalid";
  }
  return "invalid";
}

}  // namespace tletrack
