// The lunar-solar and resonance terms shared by SDP4 and SDP8. The state is
// a value that one propagation creates and hands to the three functions in
// the order dpinit, dpsec, dpper, so concurrent propagations never meet.
#pragma once

#include "tletrack.h"

namespace tletrack::deep {

struct DeepSpaceState {
  // Every quantity dpinit prepares and dpsec/dpper read or advance.
  // (Filled in by the deep-space module.)
};

void dpinit(DeepSpaceState* state, double eqsq, double input_siniq, double input_cosiq,
            double rteqsq, double ao, double cosq2, double sinomo, double cosomo, double bsq,
            double xlldot, double input_omgdt, double xnodot, double xnodp,
            ZvSatelliteData* SatStat);

void dpsec(DeepSpaceState* state, double* Pxll, double* Pomgasm, double* Pxnodes, double* Pem,
           double* Pxinc, double* Pxn, double input_t);

void dpper(DeepSpaceState* state, double* Pem, double* Pxinc, double* Pomgasm, double* Pxnodes,
           double* Pxll);

}  // namespace tletrack::deep
