#include "propagation/model_constants.h"

#include <cmath>

namespace tletrack::model {

double rem(double x) { return x - kTwoPi * std::trunc(x / kTwoPi); }

}  // namespace tletrack::model
