#include <cmath>
#include <limits>

#include "propagation/deep_space.h"
#include "propagation/model_constants.h"

namespace tletrack::deep {

namespace {

using model::kPi;

constexpr double thdt = 0.0043752691;  // Earth's rotation, rad/min

// Phases of the 12-hour resonance terms.
constexpr double g22 = 5.7686396;
constexpr double g32 = 0.95240898;
constexpr double g44 = 1.8014998;
constexpr double g52 = 1.050833;
constexpr double g54 = 4.4108898;

// Far beyond any real use the integration would take millions of steps;
// there the result is reported as no result instead of stalling the caller.
constexpr double kLongestIntegrationMinutes = model::kLongestTsinceMinutes;

constexpr double kPeriodicReuseMinutes = 30;
constexpr double zns = 1.19459e-05;
constexpr double znl = 0.00015835218;
constexpr double kTwiceSolarEccentricity = 0.0335;
constexpr double kTwiceLunarEccentricity = 0.1098;
// Below this epoch inclination the periodics go through the Lyddane form,
// which stays regular as sin i goes to zero.
constexpr double kLyddaneInclination = 0.2;

// Rate of the resonant mean motion (xndot), its derivative times the rate
// of the angle (xnddt), and the rate of the angle (xldot), at xli, xni, atime.
void ResonanceDerivatives(DeepSpacePropagation& st) {
  if (st.isynfl != 0.0) {
    st.xndot = st.del1 * std::sin(st.xli - st.fasx2) + st.del2 * std::sin(2 * (st.xli - st.fasx4)) +
               st.del3 * std::sin(3 * (st.xli - st.fasx6));
    st.xnddt = st.del1 * std::cos(st.xli - st.fasx2) +
               2 * st.del2 * std::cos(2 * (st.xli - st.fasx4)) +
               3 * st.del3 * std::cos(3 * (st.xli - st.fasx6));
  } else {
    st.xomi = st.omegaq + st.omgdt * st.atime;
    st.x2omi = st.xomi + st.xomi;
    st.x2li = st.xli + st.xli;
    st.xndot = st.d2201 * std::sin(st.x2omi + st.xli - g22) + st.d2211 * std::sin(st.xli - g22) +
               st.d3210 * std::sin(st.xomi + st.xli - g32) +
               st.d3222 * std::sin(-st.xomi + st.xli - g32) +
               st.d4410 * std::sin(st.x2omi + st.x2li - g44) +
               st.d4422 * std::sin(st.x2li - g44) + st.d5220 * std::sin(st.xomi + st.xli - g52) +
               st.d5232 * std::sin(-st.xomi + st.xli - g52) +
               st.d5421 * std::sin(st.xomi + st.x2li - g54) +
               st.d5433 * std::sin(-st.xomi + st.x2li - g54);
    st.xnddt = st.d2201 * std::cos(st.x2omi + st.xli - g22) + st.d2211 * std::cos(st.xli - g22) +
               st.d3210 * std::cos(st.xomi + st.xli - g32) +
               st.d3222 * std::cos(-st.xomi + st.xli - g32) +
               st.d5220 * std::cos(st.xomi + st.xli - g52) +
               st.d5232 * std::cos(-st.xomi + st.xli - g52) +
               2 * (st.d4410 * std::cos(st.x2omi + st.x2li - g44) +
                    st.d4422 * std::cos(st.x2li - g44) +
                    st.d5421 * std::cos(st.xomi + st.x2li - g54) +
                    st.d5433 * std::cos(-st.xomi + st.x2li - g54));
  }
  st.xldot = st.xni + st.xfact;
  st.xnddt = st.xnddt * st.xldot;
}

// One second-order Taylor step of delt minutes.
void IntegratorStep(DeepSpacePropagation& st) {
  ResonanceDerivatives(st);
  st.xli = st.xli + st.xldot * st.delt + st.xndot * st.step2;
  st.xni = st.xni + st.xndot * st.delt + st.xnddt * st.step2;
  st.atime = st.atime + st.delt;
}

bool MustRestart(const DeepSpacePropagation& st) {
  return st.atime == 0 || (st.t >= 0 && st.atime < 0) || (st.t < 0 && st.atime >= 0);
}

// Brings the integrator to within one step of t, from the epoch or from
// where the last call left it, and finishes with a partial Taylor step.
void IntegrateResonance(DeepSpacePropagation& st) {
  for (;;) {
    if (MustRestart(st)) {
      st.delt = st.t >= 0 ? st.stepp : st.stepn;
      st.atime = 0;
      st.xni = st.xnq;
      st.xli = st.xlamo;
      break;
    }
    if (std::fabs(st.t) >= std::fabs(st.atime)) {
      st.delt = st.t > 0 ? st.stepp : st.stepn;
      break;
    }
    // Past t, away from the epoch: step back.
    st.delt = st.t >= 0 ? st.stepn : st.stepp;
    IntegratorStep(st);
  }
  while (std::fabs(st.t - st.atime) >= st.stepp) IntegratorStep(st);

  st.ft = st.t - st.atime;
  ResonanceDerivatives(st);
  st.xn = st.xni + st.xndot * st.ft + st.xnddt * st.ft * st.ft * 0.5;
  st.xl = st.xli + st.xldot * st.ft + st.xndot * st.ft * st.ft * 0.5;
}

// The phase functions of one body's periodic terms at t: its mean anomaly zm
// from zm_epoch at rate zn, true anomaly zf to first order in the
// eccentricity, and f2, f3.
void PhaseOfBody(DeepSpacePropagation& st, double zm_epoch, double zn, double twice_eccentricity) {
  st.zm = zm_epoch + zn * st.t;
  st.zf = st.zm + twice_eccentricity * std::sin(st.zm);
  st.sinzf = std::sin(st.zf);
  st.f2 = 0.5 * st.sinzf * st.sinzf - 0.25;
  st.f3 = -0.5 * st.sinzf * std::cos(st.zf);
}

void EvaluatePeriodics(DeepSpacePropagation& st) {
  st.savtsn = st.t;

  PhaseOfBody(st, st.zmos, zns, kTwiceSolarEccentricity);
  st.ses = st.se2 * st.f2 + st.se3 * st.f3;
  st.sis = st.si2 * st.f2 + st.si3 * st.f3;
  st.sls = st.sl2 * st.f2 + st.sl3 * st.f3 + st.sl4 * st.sinzf;
  st.sghs = st.sgh2 * st.f2 + st.sgh3 * st.f3 + st.sgh4 * st.sinzf;
  st.shs = st.sh2 * st.f2 + st.sh3 * st.f3;

  PhaseOfBody(st, st.zmol, znl, kTwiceLunarEccentricity);
  st.sel = st.ee2 * st.f2 + st.e3 * st.f3;
  st.sil = st.xi2 * st.f2 + st.xi3 * st.f3;
  st.sll = st.xl2 * st.f2 + st.xl3 * st.f3 + st.xl4 * st.sinzf;
  st.sghl = st.xgh2 * st.f2 + st.xgh3 * st.f3 + st.xgh4 * st.sinzf;
  st.shl = st.xh2 * st.f2 + st.xh3 * st.f3;

  st.pe = st.ses + st.sel;
  st.pinc = st.sis + st.sil;
  st.pl = st.sls + st.sll;
}

}  // namespace

void dpsec(DeepSpacePropagation* state, double* Pxll, double* Pomgasm, double* Pxnodes, double* Pem,
           double* Pxinc, double* Pxn, double input_t) {
  DeepSpacePropagation& st = *state;
  st.t = input_t;
  st.xll = *Pxll;
  st.omgasm = *Pomgasm;
  st.xnodes = *Pxnodes;
  st.em = *Pem;
  st.xinc = *Pxinc;
  st.xn = *Pxn;

  st.xll = st.xll + st.ssl * st.t;
  st.omgasm = st.omgasm + st.ssg * st.t;
  st.xnodes = st.xnodes + st.ssh * st.t;
  st.em = st.eo + st.sse * st.t;
  st.xinc = st.xincl + st.ssi * st.t;
  // An inclination driven through zero is the same orbit seen from the
  // other side: node half a turn on, perigee half a turn back.
  if (st.xinc < 0) {
    st.xinc = -st.xinc;
    st.xnodes = st.xnodes + kPi;
    st.omgasm = st.omgasm - kPi;
  }

  *Pxll = st.xll;
  *Pomgasm = st.omgasm;
  *Pxnodes = st.xnodes;
  *Pem = st.em;
  *Pxinc = st.xinc;
  *Pxn = st.xn;
  if (st.iresfl == 0.0) return;
  if (!(std::fabs(st.t) <= kLongestIntegrationMinutes)) {
    *Pxll = *Pxn = std::numeric_limits<double>::quiet_NaN();
    return;
  }

  IntegrateResonance(st);
  st.temp = -st.xnodes + st.thgr + st.t * thdt;
  st.xll = st.xl - st.omgasm + st.temp;
  if (st.isynfl == 0.0) st.xll = st.xl + st.temp + st.temp;

  *Pxll = st.xll;
  *Pomgasm = st.omgasm;
  *Pxnodes = st.xnodes;
  *Pem = st.em;
  *Pxinc = st.xinc;
  *Pxn = st.xn;
}

void dpper(DeepSpacePropagation* state, double* Pem, double* Pxinc, double* Pomgasm, double* Pxnodes,
           double* Pxll) {
  DeepSpacePropagation& st = *state;
  st.em = *Pem;
  st.xinc = *Pxinc;
  st.omgasm = *Pomgasm;
  st.xnodes = *Pxnodes;
  st.xll = *Pxll;

  st.sinis = std::sin(st.xinc);
  st.cosis = std::cos(st.xinc);
  if (std::fabs(st.savtsn - st.t) >= kPeriodicReuseMinutes) EvaluatePeriodics(st);
  st.pgh = st.sghs + st.sghl;
  st.ph = st.shs + st.shl;
  st.xinc = st.xinc + st.pinc;
  st.em = st.em + st.pe;

  if (st.xqncl >= kLyddaneInclination) {
    st.ph = st.ph / st.siniq;
    st.pgh = st.pgh - st.cosiq * st.ph;
    st.omgasm = st.omgasm + st.pgh;
    st.xnodes = st.xnodes + st.ph;
    st.xll = st.xll + st.pl;
  } else {
    st.sinok = std::sin(st.xnodes);
    st.cosok = std::cos(st.xnodes);
    st.alfdp = st.sinis * st.sinok;
    st.betdp = st.sinis * st.cosok;
    st.dalf = st.ph * st.cosok + st.pinc * st.cosis * st.sinok;
    st.dbet = -st.ph * st.sinok + st.pinc * st.cosis * st.cosok;
    st.alfdp = st.alfdp + st.dalf;
    st.betdp = st.betdp + st.dbet;
    st.xls = st.xll + st.omgasm + st.cosis * st.xnodes;
    st.dls = st.pl + st.pgh - st.pinc * st.xnodes * st.sinis;
    st.xls = st.xls + st.dls;
    const double xnodes_in = st.xnodes;
    st.xnodes = std::atan2(st.alfdp, st.betdp);
    // xls was formed with the incoming node: the new one must lie in the same
    // revolution, or omgasm takes up 2 pi cos i and the satellite jumps.
    st.xnodes += model::kTwoPi * std::round((xnodes_in - st.xnodes) / model::kTwoPi);
    st.xll = st.xll + st.pl;
    st.omgasm = st.xls - st.xll - std::cos(st.xinc) * st.xnodes;
  }

  *Pem = st.em;
  *Pxinc = st.xinc;
  *Pomgasm = st.omgasm;
  *Pxnodes = st.xnodes;
  *Pxll = st.xll;
}

}  // namespace tletrack::deep
