#include "sky/sunlight.h"

#include <algorithm>
#include <cmath>

#include "constants/model_constants.h"

namespace tletrack::sky {

double ShadowDepth(const ZvSatelliteData& evaluated, const ZvSatelliteData& sun) {
  if (Sunlit(evaluated, sun)) return 0.0;
  const double sun_distance = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
  const double along =
      (evaluated.x * sun.x + evaluated.y * sun.y + evaluated.z * sun.z) / sun_distance;
  const double r2 =
      evaluated.x * evaluated.x + evaluated.y * evaluated.y + evaluated.z * evaluated.z;
  return model::xkmper - std::sqrt(std::max(0.0, r2 - along * along));
}

bool Sunlit(const ZvSatelliteData& evaluated, const ZvSatelliteData& sun) {
  const double sun_distance = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
  const double sx = sun.x / sun_distance, sy = sun.y / sun_distance, sz = sun.z / sun_distance;
  // Along the Sun's direction: on the day side nothing can shade the object.
  const double along = evaluated.x * sx + evaluated.y * sy + evaluated.z * sz;
  if (along >= 0) return true;
  const double px = evaluated.x - along * sx, py = evaluated.y - along * sy,
               pz = evaluated.z - along * sz;
  return px * px + py * py + pz * pz > model::xkmper * model::xkmper;
}

}  // namespace tletrack::sky
