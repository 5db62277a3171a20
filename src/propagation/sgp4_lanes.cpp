// Compiled once per vector target (foreach_target); the target is chosen
// when the program runs. Each step below is the scalar step of
// sgp4.cpp / sgp4_terms.cpp / tracker_output.h, operation for operation.
// The lanes are written with arithmetic operators, which Highway's scalable
// vectors (SVE, RISC-V V) do not have: Arm runs them with NEON instead.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128 | HWY_RVV)
#endif
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "propagation/sgp4_lanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// clang-format: the include above must come first.
#include <hwy/highway.h>

#include <algorithm>
#include <limits>

#include "constants/model_constants.h"
#include "earth/ellipsoid.h"
#include "propagation/decay_search.h"
#include "propagation/sgp4_lanes.h"
#include "propagation/tracker_output.h"

HWY_BEFORE_NAMESPACE();
namespace tletrack::model::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most kSgp4LaneBlock lanes, however wide the target's vectors.
using D = hn::CappedTag<double, kSgp4LaneBlock>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

struct SinCosV {
  V sin, cos;
};
struct SinVersineV {
  V sin, versine;
};

// SinCosOf; lanes of 1e6 rad or more (or not finite) are flagged.
HWY_INLINE SinCosV SinCosLanes(D d, V x, M* leave) {
  constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
  constexpr double kHalfPi1 = 0x1.921fb54400000p+0;
  constexpr double kHalfPi2 = 0x1.0b4611a600000p-34;
  constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
  constexpr double kRounder = 0x1.8p52;
  *leave = hn::Or(*leave, hn::Not(hn::Lt(hn::Abs(x), hn::Set(d, 1.0e6))));
  const V biased = x * hn::Set(d, kTwoOverPi) + hn::Set(d, kRounder);
  const V k = biased - hn::Set(d, kRounder);
  const V r =
      ((x - k * hn::Set(d, kHalfPi1)) - k * hn::Set(d, kHalfPi2)) - k * hn::Set(d, kHalfPi3);
  const V r2 = r * r;
  auto c = [d](double v) { return hn::Set(d, v); };
  const V sp =
      c(-1.0 / 6) +
      r2 * (c(1.0 / 120) +
            r2 * (c(-1.0 / 5040) +
                  r2 * (c(1.0 / 362880) +
                        r2 * (c(-1.0 / 39916800) +
                              r2 * (c(1.0 / 6227020800) + r2 * (c(-1.0 / 1307674368000) +
                                                                r2 * c(1.0 / 355687428096000)))))));
  const V cp = c(1.0 / 24) +
               r2 * (c(-1.0 / 720) +
                     r2 * (c(1.0 / 40320) +
                           r2 * (c(-1.0 / 3628800) +
                                 r2 * (c(1.0 / 479001600) + r2 * (c(-1.0 / 87178291200) +
                                                                  r2 * c(1.0 / 20922789888000))))));
  const V sin_r = r + r * r2 * sp;
  const V cos_r = c(1.0) - c(0.5) * r2 + r2 * r2 * cp;
  // The quadrant, k & 3, lies in the low bits of the biased sum.
  const hn::RebindToUnsigned<D> du;
  const auto bits = hn::BitCast(du, biased);
  const M odd = hn::RebindMask(d, hn::TestBit(bits, hn::Set(du, 1)));
  const M upper = hn::RebindMask(d, hn::TestBit(bits, hn::Set(du, 2)));
  const V s = hn::IfThenElse(odd, cos_r, sin_r);
  const V co = hn::IfThenElse(odd, sin_r, cos_r);
  return {hn::IfThenElse(upper, hn::Neg(s), s),
          hn::IfThenElse(hn::Xor(odd, upper), hn::Neg(co), co)};
}

HWY_INLINE SinVersineV SmallAngle(D d, V x) {
  auto c = [d](double v) { return hn::Set(d, v); };
  const V d2 = x * x;
  const V s = x * (c(1) - d2 * c(1.0 / 6) * (c(1) - d2 * c(1.0 / 20) * (c(1) - d2 * c(1.0 / 42))));
  const V v = d2 * c(0.5) *
              (c(1) - d2 * c(1.0 / 12) * (c(1) - d2 * c(1.0 / 30) * (c(1) - d2 * c(1.0 / 56))));
  return {s, v};
}

HWY_INLINE SinVersineV TinyAngle(D d, V x) {
  const V d2 = x * x;
  return {x * (hn::Set(d, 1) - d2 * hn::Set(d, 1.0 / 6)), d2 * hn::Set(d, 0.5)};
}

HWY_INLINE SinVersineV WideSmallAngle(D d, V x) {
  auto c = [d](double v) { return hn::Set(d, v); };
  const V d2 = x * x;
  const V s =
      x *
      (c(1) - d2 * c(1.0 / 6) *
                  (c(1) - d2 * c(1.0 / 20) *
                              (c(1) - d2 * c(1.0 / 42) *
                                          (c(1) - d2 * c(1.0 / 72) * (c(1) - d2 * c(1.0 / 110))))));
  const V v =
      d2 * c(0.5) *
      (c(1) - d2 * c(1.0 / 12) *
                  (c(1) - d2 * c(1.0 / 30) *
                              (c(1) - d2 * c(1.0 / 56) *
                                          (c(1) - d2 * c(1.0 / 90) * (c(1) - d2 * c(1.0 / 132))))));
  return {s, v};
}

HWY_INLINE SinCosV TurnedBy(SinCosV a, SinVersineV t) {
  return {a.sin + (a.cos * t.sin - a.sin * t.versine), a.cos - (a.sin * t.sin + a.cos * t.versine)};
}

struct KeplerV {
  V sinepw, cosepw, axn_sinepw, ayn_cosepw, axn_cosepw, ayn_sinepw;
};

// SolveKepler, lane by lane: each lane stops where the scalar loop stops;
// lanes it leaves unsettled, or that would take the library's sine, are
// flagged.
HWY_INLINE KeplerV KeplerLanes(D d, V capu, V axn, V ayn, M* leave) {
  KeplerV k{};
  V epw = capu;
  SinCosV at = SinCosLanes(d, capu, leave);
  constexpr double kSettledStep = 1.0e-7;
  const M settles = hn::Le(axn * axn + ayn * ayn, hn::Set(d, 0.81));
  M active = hn::Not(*leave);
  auto evaluate = [&](M which) {
    k.sinepw = hn::IfThenElse(which, at.sin, k.sinepw);
    k.cosepw = hn::IfThenElse(which, at.cos, k.cosepw);
    k.axn_sinepw = hn::IfThenElse(which, axn * at.sin, k.axn_sinepw);
    k.ayn_cosepw = hn::IfThenElse(which, ayn * at.cos, k.ayn_cosepw);
    k.axn_cosepw = hn::IfThenElse(which, axn * at.cos, k.axn_cosepw);
    k.ayn_sinepw = hn::IfThenElse(which, ayn * at.sin, k.ayn_sinepw);
  };
  const V largest = hn::Set(d, kKeplerLargestStep);
  for (int passes = 1; passes <= kKeplerPasses; ++passes) {
    evaluate(active);
    V step =
        (capu - k.ayn_cosepw + k.axn_sinepw - epw) / (hn::Set(d, 1) - k.axn_cosepw - k.ayn_sinepw);
    const M cut = hn::Gt(hn::Abs(step), largest);
    step = hn::IfThenElse(cut, hn::IfThenElse(hn::Gt(step, hn::Zero(d)), largest, hn::Neg(largest)),
                          step);
    const V next = step + epw;
    const V moved = next - epw;
    const V size = hn::Abs(moved);
    active = hn::AndNot(hn::Le(size, hn::Set(d, kKeplerTolerance)), active);
    if (passes == kKeplerPasses || hn::AllFalse(d, active)) break;
    const M tiny = hn::Le(size, hn::Set(d, kTinyAngle));
    const M small = hn::Le(size, hn::Set(d, kSmallAngle));
    const M wide = hn::Le(size, hn::Set(d, kWideSmallAngle));
    *leave = hn::Or(*leave, hn::AndNot(wide, active));
    active = hn::And(active, wide);
    SinVersineV turn = SmallAngle(d, moved);
    const SinVersineV t = TinyAngle(d, moved);
    turn = {hn::IfThenElse(tiny, t.sin, turn.sin), hn::IfThenElse(tiny, t.versine, turn.versine)};
    if (!hn::AllFalse(d, hn::AndNot(small, active))) {
      const SinVersineV w = WideSmallAngle(d, moved);
      turn = {hn::IfThenElse(small, turn.sin, w.sin),
              hn::IfThenElse(small, turn.versine, w.versine)};
    }
    const SinCosV turned = TurnedBy(at, turn);
    at = {hn::IfThenElse(active, turned.sin, at.sin), hn::IfThenElse(active, turned.cos, at.cos)};
    epw = hn::IfThenElse(active, next, epw);
    const M settled = hn::And(hn::And(active, settles), hn::Le(size, hn::Set(d, kSettledStep)));
    evaluate(settled);
    active = hn::AndNot(settled, active);
    if (hn::AllFalse(d, active)) break;
  }
  *leave = hn::Or(*leave, active);
  return k;
}

struct StateV {
  V x, y, z, xdot, ydot, zdot;
};

// WriteOrientedState and WriteScaledState: lanes whose state the scalar path
// would mark invalid or decayed are flagged.
HWY_INLINE StateV OrientedState(D d, V rk, SinCosV uk, SinCosV nodek, SinCosV inck, V rdotk,
                                V rfdotk, M* leave) {
  auto c = [d](double v) { return hn::Set(d, v); };
  const V xmx = hn::Neg(nodek.sin) * inck.cos;
  const V xmy = nodek.cos * inck.cos;
  const V ux = xmx * uk.sin + nodek.cos * uk.cos;
  const V uy = xmy * uk.sin + nodek.sin * uk.cos;
  const V uz = inck.sin * uk.sin;
  const V vx = xmx * uk.cos - nodek.cos * uk.sin;
  const V vy = xmy * uk.cos - nodek.sin * uk.sin;
  const V vz = inck.sin * uk.cos;
  *leave = hn::Or(*leave, hn::Not(hn::Le(rk * c(xkmper), c(kFarthestStateKm))));
  *leave = hn::Or(*leave, hn::Lt(rk, c(1)));
  return {rk * ux * c(xkmper),
          rk * uy * c(xkmper),
          rk * uz * c(xkmper),
          (rdotk * ux + rfdotk * vx) * c(kVelocityFactor),
          (rdotk * uy + rfdotk * vy) * c(kVelocityFactor),
          (rdotk * uz + rfdotk * vz) * c(kVelocityFactor)};
}

// Stores lanes i ..: the state, the mean orbit, and whether each lane kept
// to the common path, which ends with StatusOfState's first test: ok
// without further work.
HWY_INLINE void StoreState(D d, const StateV& s, M leave, V t, V a, V e, V least_e,
                           const LaneResults& out, std::size_t i) {
  auto c = [d](double v) { return hn::Set(d, v); };
  // MeanPerigeeNearSurface, at any moment but the epoch: there the scalar
  // path applies the decay rule.
  const V abs_e = hn::Abs(e);
  const V at_time = a * (c(1) - abs_e);
  const V watch = c(1) + c(kDecayWatchKm / xkmper) / (c(1) - abs_e);
  const V least = hn::IfThenElse(hn::IsNaN(least_e), e, least_e);
  const M near = hn::Or(hn::Or(hn::Not(hn::Lt(abs_e, c(1))), hn::Not(hn::Ge(at_time, watch))),
                        hn::Not(hn::Ge(least, hn::Zero(d))));
  leave = hn::Or(leave, hn::AndNot(hn::Eq(t, hn::Zero(d)), near));
  constexpr double kClear = earth::kEllipsoidRadius + 1.0;
  const V r2 = s.x * s.x + s.y * s.y + s.z * s.z;
  const M ok = hn::And(hn::And(hn::Gt(r2, c(kClear * kClear)), hn::Lt(r2, c(1.0e200))),
                       hn::IsFinite(s.xdot + s.ydot + s.zdot));
  leave = hn::Or(leave, hn::Not(ok));
  hn::StoreU(s.x, d, out.x + i);
  hn::StoreU(s.y, d, out.y + i);
  hn::StoreU(s.z, d, out.z + i);
  hn::StoreU(s.xdot, d, out.xdot + i);
  hn::StoreU(s.ydot, d, out.ydot + i);
  hn::StoreU(s.zdot, d, out.zdot + i);
  hn::StoreU(a, d, out.mean_a + i);
  hn::StoreU(e, d, out.mean_e + i);
  hn::StoreU(least_e, d, out.least_e + i);
  alignas(64) double common[kSgp4LaneBlock];
  hn::Store(hn::IfThenZeroElse(leave, c(1)), d, common);
  for (std::size_t j = 0; j < hn::Lanes(d); ++j) out.common[i + j] = common[j] != 0 ? 1 : 0;
}

template <bool kShared>
void EvaluateBlocks(const double* const constants[kSgp4LaneFields], const double* tsince,
                    std::size_t count, const LaneResults& out) {
  const D d;
  auto c = [d](double v) { return hn::Set(d, v); };
  const std::size_t lanes = hn::Lanes(d);
  for (std::size_t i = 0; i < count; i += lanes) {
    auto load = [&](int field) {
      return kShared ? hn::Set(d, constants[field][0]) : hn::LoadU(d, constants[field] + i);
    };
    const V t = hn::LoadU(d, tsince + i);
    M leave = hn::Not(hn::Le(hn::Abs(t), c(kLongestTsinceMinutes)));

    // Secular gravity and drag.
    const V xmdf = load(kLaneXmo) + load(kLaneXmdot) * t;
    const V omgadf = load(kLaneOmegao) + load(kLaneOmgdot) * t;
    const V xnoddf = load(kLaneXnodeo) + load(kLaneXnodot) * t;
    const V tsq = t * t;
    const V xnode = xnoddf + load(kLaneXnodcf) * tsq;
    V tempa = c(1) - load(kLaneC1) * t;
    V tempe = load(kLaneBstarC4) * t;
    V templ = load(kLaneT2cof) * tsq;

    const V delomg = load(kLaneOmgcof) * t;
    const SinCosV mdf = SinCosLanes(d, xmdf, &leave);
    const V delm_base = c(1) + load(kLaneEta) * mdf.cos;
    const V delm = load(kLaneXmcof) * (delm_base * delm_base * delm_base - load(kLaneDelmo));
    const V temp = delomg + delm;
    const V xmp = xmdf + temp;
    const V omega = omgadf - temp;
    const V moved = xmp - xmdf;
    leave = hn::Or(leave, hn::Not(hn::Le(hn::Abs(moved), c(kSmallAngle))));
    const V sinxmp = TurnedBy(mdf, SmallAngle(d, moved)).sin;
    const V tcube = tsq * t;
    const V tfour = t * tcube;
    tempa = tempa - load(kLaneD2) * tsq - load(kLaneD3) * tcube - load(kLaneD4) * tfour;
    const V bstar_c5 = load(kLaneBstarC5);
    tempe = tempe + bstar_c5 * (sinxmp - load(kLaneSinmo));
    templ = templ + load(kLaneT3cof) * tcube + tfour * (load(kLaneT4cof) + t * load(kLaneT5cof));

    const V aodp = load(kLaneAodp);
    const V a = aodp * tempa * tempa;
    const V e = load(kLaneEo) - tempe;
    const V least_e = e + bstar_c5 * sinxmp - hn::Abs(bstar_c5);
    // Run out (MeanOrbitRunOut, and a conic that no longer exists): the
    // scalar path writes the decayed mark.
    leave = hn::Or(leave, hn::Not(hn::Gt(tempa, hn::Zero(d))));
    leave = hn::Or(leave, hn::Not(hn::Ge(a, c(0.95))));
    leave = hn::Or(leave, hn::Not(hn::Ge(least_e, c(-0.001))));
    leave = hn::Or(leave, hn::Not(hn::Lt(hn::Abs(e), c(1))));
    const V xl = xmp + omega + xnode + load(kLaneXnodp) * templ;

    // Long-period periodics.
    const V xn = c(xke) / (a * hn::Sqrt(a));
    const SinCosV om = SinCosLanes(d, omega, &leave);
    const V axn = e * om.cos;
    V tmp = c(1) / (a * (c(1) - e * e));
    const V xll = tmp * load(kLaneXlcof) * axn;
    const V aynl = tmp * load(kLaneAycof);
    const V xlt = xl + xll;
    const V ayn = e * om.sin + aynl;

    // rem(xlt - xnode).
    const V angle = xlt - xnode;
    const V turns = angle * c(1 / kTwoPi);
    const V capu = angle - c(kTwoPi) * hn::CopySign(hn::Trunc(turns), turns);
    const KeplerV kepler = KeplerLanes(d, capu, axn, ayn, &leave);

    // Short-period preliminaries.
    const V ecose = kepler.axn_cosepw + kepler.ayn_sinepw;
    const V esine = kepler.axn_sinepw - kepler.ayn_cosepw;
    const V elsq = axn * axn + ayn * ayn;
    tmp = c(1) - elsq;
    const V pl = a * tmp;
    const V r = a * (c(1) - ecose);
    leave = hn::Or(leave, hn::Not(hn::Gt(tmp, hn::Zero(d))));
    leave = hn::Or(leave, hn::Not(hn::Gt(r, hn::Zero(d))));
    V temp1 = c(1) / r;
    const V rdot = c(xke) * hn::Sqrt(a) * esine * temp1;
    const V rfdot = c(xke) * hn::Sqrt(pl) * temp1;
    V temp2 = a * temp1;
    const V betal = hn::Sqrt(tmp);
    const V temp3 = c(1) / (c(1) + betal);
    const V cosu = temp2 * (kepler.cosepw - axn + ayn * esine * temp3);
    const V sinu = temp2 * (kepler.sinepw - ayn - axn * esine * temp3);
    const V sin2u = c(2) * sinu * cosu;
    const V cos2u = c(2) * cosu * cosu - c(1);
    tmp = c(1) / pl;
    temp1 = c(ck2) * tmp;
    temp2 = temp1 * tmp;

    // Short-period periodics.
    const V x3thm1 = load(kLaneX3thm1);
    const V x1mth2 = load(kLaneX1mth2);
    const V cosio = load(kLaneCosio);
    const V sinio = load(kLaneSinio);
    const V rk = r * (c(1) - c(1.5) * temp2 * betal * x3thm1) + c(0.5) * temp1 * x1mth2 * cos2u;
    const V du = c(0.25) * temp2 * load(kLaneX7thm1) * sin2u;
    const V dnode = c(1.5) * temp2 * cosio * sin2u;
    const V dinc = c(1.5) * temp2 * cosio * sinio * cos2u;
    const V xnodek = xnode + dnode;
    const V rdotk = rdot - xn * temp1 * x1mth2 * sin2u;
    const V rfdotk = rfdot + xn * temp1 * (x1mth2 * cos2u + c(1.5) * x3thm1);

    const V norm2 = sinu * sinu + cosu * cosu;
    leave = hn::Or(leave, hn::Not(hn::Le(hn::Abs(du), c(kSmallAngle))));
    leave = hn::Or(leave, hn::Not(hn::Le(hn::Abs(norm2 - c(1)), c(1.0e-8))));
    const V scale = c(1.5) - c(0.5) * norm2;
    const SinCosV uk = TurnedBy({sinu * scale, cosu * scale}, SmallAngle(d, hn::Neg(du)));
    leave = hn::Or(leave, hn::Not(hn::Le(hn::Abs(dinc), c(kSmallAngle))));
    const SinCosV inck = TurnedBy({sinio, cosio}, SmallAngle(d, dinc));
    const SinCosV nodek = SinCosLanes(d, xnodek, &leave);

    const StateV state = OrientedState(d, rk, uk, nodek, inck, rdotk, rfdotk, &leave);
    StoreState(d, state, leave, t, a, e, least_e, out, i);
  }
}

// SolveSgpKepler, lane by lane: corrections cut to one radian, until one
// falls under the tolerance; lanes whose corrections run out, or that would
// take the library's sine, are flagged.
struct SgpKeplerV {
  V sineo1, coseo1;
};
HWY_INLINE SgpKeplerV SgpKeplerLanes(D d, V u, V axnsl, V aynsl, M* leave) {
  constexpr double kTolerance = 1.0e-12;
  auto c = [d](double v) { return hn::Set(d, v); };
  V eo1 = u;
  V tem5 = c(1);
  SinCosV at = SinCosLanes(d, eo1, leave);
  SgpKeplerV k{at.sin, at.cos};
  M active = hn::Not(*leave);
  for (int corrections = 0;; ++corrections) {
    k.sineo1 = hn::IfThenElse(active, at.sin, k.sineo1);
    k.coseo1 = hn::IfThenElse(active, at.cos, k.coseo1);
    active = hn::AndNot(hn::Lt(hn::Abs(tem5), c(kTolerance)), active);
    if (hn::AllFalse(d, active)) break;
    if (corrections >= kKeplerPasses) {
      *leave = hn::Or(*leave, active);
      break;
    }
    V step = (u - aynsl * k.coseo1 + axnsl * k.sineo1 - eo1) /
             (c(1) - k.coseo1 * axnsl - k.sineo1 * aynsl);
    const V size_of_step = hn::Abs(step);
    step = hn::IfThenElse(hn::Gt(size_of_step, c(1)), size_of_step / step, step);
    const V next = eo1 + step;
    const V moved = next - eo1;
    const V size = hn::Abs(moved);
    const M tiny = hn::Le(size, c(kTinyAngle));
    const M small = hn::Le(size, c(kSmallAngle));
    const M wide = hn::Le(size, c(kWideSmallAngle));
    SinVersineV turn = SmallAngle(d, moved);
    const SinVersineV t = TinyAngle(d, moved);
    turn = {hn::IfThenElse(tiny, t.sin, turn.sin), hn::IfThenElse(tiny, t.versine, turn.versine)};
    if (!hn::AllFalse(d, hn::AndNot(small, active))) {
      const SinVersineV w = WideSmallAngle(d, moved);
      turn = {hn::IfThenElse(small, turn.sin, w.sin),
              hn::IfThenElse(small, turn.versine, w.versine)};
    }
    SinCosV turned = TurnedBy(at, turn);
    if (!hn::AllFalse(d, hn::AndNot(wide, active))) {
      // Only the lanes that moved that far read these, and flag themselves
      // where the series do not take the angle.
      M far = hn::FirstN(d, 0);
      const SinCosV afresh = SinCosLanes(d, next, &far);
      const M fresh = hn::AndNot(wide, active);
      *leave = hn::Or(*leave, hn::And(far, fresh));
      turned = {hn::IfThenElse(wide, turned.sin, afresh.sin),
                hn::IfThenElse(wide, turned.cos, afresh.cos)};
    }
    at = {hn::IfThenElse(active, turned.sin, at.sin), hn::IfThenElse(active, turned.cos, at.cos)};
    eo1 = hn::IfThenElse(active, next, eo1);
    tem5 = hn::IfThenElse(active, step, tem5);
    active = hn::AndNot(*leave, active);
  }
  return k;
}

// rem() of model_constants.h.
HWY_INLINE V RemLanes(D d, V angle) {
  const V turns = angle * hn::Set(d, 1 / kTwoPi);
  return angle - hn::Set(d, kTwoPi) * hn::CopySign(hn::Trunc(turns), turns);
}

template <bool kShared>
void EvaluateSgpBlocks(const double* const constants[kSgpLaneFields], const double* tsince,
                       std::size_t count, const LaneResults& out) {
  const D d;
  auto c = [d](double v) { return hn::Set(d, v); };
  const std::size_t lanes = hn::Lanes(d);
  for (std::size_t i = 0; i < count; i += lanes) {
    auto load = [&](int field) {
      return kShared ? hn::Set(d, constants[field][0]) : hn::LoadU(d, constants[field] + i);
    };
    const V t = hn::LoadU(d, tsince + i);
    M leave = hn::Not(hn::Le(hn::Abs(t), c(kLongestTsinceMinutes)));

    // The secular update, drag through the mean motion's derivatives.
    const V xno = load(kSgpXno);
    const V xndt2o = load(kSgpXndt2o);
    const V xn = xno + (c(2) * xndt2o + load(kSgpXndd6o3) * t) * t;
    leave = hn::Or(leave, hn::Not(hn::Gt(xn, hn::Zero(d))));
    const V u_drag = (xn - xno) / xno;
    leave = hn::Or(leave, hn::Not(hn::Le(hn::Abs(u_drag), c(kSeriesReach))));
    const V series =
        c(1) + u_drag * (c(-2.0 / 3) +
                         u_drag * (c(5.0 / 9) +
                                   u_drag * (c(-40.0 / 81) +
                                             u_drag * (c(110.0 / 243) - u_drag * c(308.0 / 729)))));
    const V a = load(kSgpAo) * series;
    const V qo = load(kSgpQo);
    const V e = hn::IfThenElse(hn::Gt(a, qo), c(1) - qo / a, c(1.0e-12));
    const V p = a * (c(1) - e * e);
    const V xnodes = load(kSgpXnodeo) + load(kSgpXnodot) * t;
    const V omgas = load(kSgpOmegao) + load(kSgpOmgdt) * t;
    const V xls =
        RemLanes(d, load(kSgpXlo) + (load(kSgpRates) + (xndt2o + load(kSgpXndd6o) * t) * t) * t);
    // MeanOrbitRunOut: the scalar path writes the decayed mark.
    leave = hn::Or(leave, hn::Not(hn::Ge(a, c(0.95))));
    leave = hn::Or(leave, hn::Not(hn::Ge(e, c(-0.001))));

    // Long-period periodics.
    const SinCosV om = SinCosLanes(d, omgas, &leave);
    const V axnsl = e * om.cos;
    const V aynsl = e * om.sin - load(kSgpC6) / p;
    const V xl = RemLanes(d, xls - load(kSgpC5) / p * axnsl);
    const SgpKeplerV kepler = SgpKeplerLanes(d, RemLanes(d, xl - xnodes), axnsl, aynsl, &leave);
    const V sineo1 = kepler.sineo1;
    const V coseo1 = kepler.coseo1;

    // Short-period preliminaries.
    const V ecose = axnsl * coseo1 + aynsl * sineo1;
    const V esine = axnsl * sineo1 - aynsl * coseo1;
    const V el2 = axnsl * axnsl + aynsl * aynsl;
    const V pl = a * (c(1) - el2);
    const V pl2 = pl * pl;
    const V r = a * (c(1) - ecose);
    leave = hn::Or(leave, hn::Not(hn::Gt(pl, hn::Zero(d))));
    leave = hn::Or(leave, hn::Not(hn::Gt(r, hn::Zero(d))));
    const V rdot = c(xke) * hn::Sqrt(a) / r * esine;
    const V rvdot = c(xke) * hn::Sqrt(pl) / r;
    const V temp = esine / (c(1) + hn::Sqrt(c(1) - el2));
    const V sinu = a / r * (sineo1 - aynsl - axnsl * temp);
    const V cosu = a / r * (coseo1 - axnsl + aynsl * temp);

    // Short-period perturbations.
    const V sin2u = (cosu + cosu) * sinu;
    const V cos2u = c(1) - c(2) * sinu * sinu;
    const V rk = r + load(kSgpD1o) / pl * cos2u;
    const V du = load(kSgpD2o) / pl2 * sin2u;
    const V xnodek = xnodes + load(kSgpD3o) * sin2u / pl2;
    const V dinc = load(kSgpD4o) / pl2 * cos2u;
    const V norm2 = sinu * sinu + cosu * cosu;
    leave = hn::Or(leave, hn::Not(hn::Le(hn::Abs(du), c(kSmallAngle))));
    leave = hn::Or(leave, hn::Not(hn::Le(hn::Abs(norm2 - c(1)), c(1.0e-8))));
    const V scale = c(1.5) - c(0.5) * norm2;
    const SinCosV uk = TurnedBy({sinu * scale, cosu * scale}, SmallAngle(d, hn::Neg(du)));
    leave = hn::Or(leave, hn::Not(hn::Le(hn::Abs(dinc), c(kSmallAngle))));
    const SinCosV inck = TurnedBy({load(kSgpSinio), load(kSgpCosio)}, SmallAngle(d, dinc));
    const SinCosV nodek = SinCosLanes(d, xnodek, &leave);

    const StateV state = OrientedState(d, rk, uk, nodek, inck, rdot, rvdot, &leave);
    StoreState(d, state, leave, t, a, e, c(std::numeric_limits<double>::quiet_NaN()), out, i);
  }
}

void EvaluateSgpLanesHere(const double* const constants[kSgpLaneFields], bool shared_orbit,
                          const double* tsince, std::size_t count, const LaneResults& results) {
  if (shared_orbit) {
    EvaluateSgpBlocks<true>(constants, tsince, count, results);
  } else {
    EvaluateSgpBlocks<false>(constants, tsince, count, results);
  }
}

void EvaluateLanes(const double* const constants[kSgp4LaneFields], bool shared_orbit,
                   const double* tsince, std::size_t count, const LaneResults& results) {
  if (shared_orbit) {
    EvaluateBlocks<true>(constants, tsince, count, results);
  } else {
    EvaluateBlocks<false>(constants, tsince, count, results);
  }
}

const char* LaneTarget() { return hwy::TargetName(HWY_TARGET); }

}  // namespace tletrack::model::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tletrack::model {

HWY_EXPORT(EvaluateLanes);
HWY_EXPORT(EvaluateSgpLanesHere);
HWY_EXPORT(LaneTarget);

void EvaluateSgp4Lanes(const double* const constants[kSgp4LaneFields], bool shared_orbit,
                       const double* tsince, std::size_t count, const LaneResults& results) {
  HWY_DYNAMIC_DISPATCH(EvaluateLanes)(constants, shared_orbit, tsince, count, results);
}

void EvaluateSgpLanes(const double* const constants[kSgpLaneFields], bool shared_orbit,
                      const double* tsince, std::size_t count, const LaneResults& results) {
  HWY_DYNAMIC_DISPATCH(EvaluateSgpLanesHere)(constants, shared_orbit, tsince, count, results);
}

bool SgpLanesTake(const SgpPrepared& prepared) { return prepared.usable; }

void SgpLaneConstants(const ZvSatelliteData& elements, const SgpPrepared& p,
                      double constants[kSgpLaneFields]) {
  const SgpEpoch& ep = p.epoch;
  double* c = constants;
  c[kSgpXno] = elements.xno;
  c[kSgpXndt2o] = elements.xndt2o;
  c[kSgpXndd6o] = elements.xndd6o;
  c[kSgpXndd6o3] = 3 * elements.xndd6o;
  c[kSgpAo] = ep.ao;
  c[kSgpQo] = ep.qo;
  c[kSgpXnodeo] = elements.xnodeo;
  c[kSgpOmegao] = elements.omegao;
  c[kSgpXnodot] = ep.xnodot;
  c[kSgpOmgdt] = ep.omgdt;
  c[kSgpXlo] = ep.xlo;
  c[kSgpRates] = elements.xno + ep.omgdt + ep.xnodot;
  c[kSgpC5] = ep.c5;
  c[kSgpC6] = ep.c6;
  c[kSgpXincl] = elements.xincl;
  c[kSgpD1o] = ep.d1o;
  c[kSgpD2o] = ep.d2o;
  c[kSgpD3o] = ep.d3o;
  c[kSgpD4o] = ep.d4o;
  c[kSgpSinio] = ep.sinio;
  c[kSgpCosio] = ep.cosio;
}

const char* VectorTarget() { return HWY_DYNAMIC_DISPATCH(LaneTarget)(); }

std::vector<std::int64_t> VectorTargets() {
  std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
  // Highway's bits run from the best target up to the plainest.
  std::sort(targets.begin(), targets.end());
  return targets;
}

const char* VectorTargetName(std::int64_t target) { return hwy::TargetName(target); }

void ForceVectorTarget(std::int64_t target) { hwy::SetSupportedTargetsForTest(target); }

bool Sgp4LanesTake(const Sgp4Prepared& prepared) { return prepared.usable && prepared.isimp == 0; }

void Sgp4LaneConstants(const ZvSatelliteData& elements, const Sgp4Prepared& p,
                       double constants[kSgp4LaneFields]) {
  const EpochTerms& epoch = p.epoch;
  double* c = constants;
  c[kLaneXmo] = elements.xmo;
  c[kLaneOmegao] = elements.omegao;
  c[kLaneXnodeo] = elements.xnodeo;
  c[kLaneEo] = elements.eo;
  c[kLaneXmdot] = epoch.rates.xmdot;
  c[kLaneOmgdot] = epoch.rates.omgdot;
  c[kLaneXnodot] = epoch.rates.xnodot;
  c[kLaneXnodcf] = epoch.xnodcf;
  c[kLaneC1] = epoch.drag.c1;
  c[kLaneBstarC4] = elements.bstar * epoch.drag.c4;
  c[kLaneT2cof] = epoch.t2cof;
  c[kLaneOmgcof] = p.omgcof;
  c[kLaneXmcof] = p.xmcof;
  c[kLaneEta] = epoch.drag.eta;
  c[kLaneDelmo] = p.delmo;
  c[kLaneSinmo] = p.sinmo;
  c[kLaneD2] = p.d2;
  c[kLaneD3] = p.d3;
  c[kLaneD4] = p.d4;
  c[kLaneT3cof] = p.t3cof;
  c[kLaneT4cof] = p.t4cof;
  c[kLaneT5cof] = p.t5cof;
  c[kLaneBstarC5] = elements.bstar * p.c5;
  c[kLaneAodp] = epoch.recovery.aodp;
  c[kLaneXnodp] = epoch.recovery.xnodp;
  c[kLaneXlcof] = epoch.shape.xlcof;
  c[kLaneAycof] = epoch.shape.aycof;
  c[kLaneX3thm1] = epoch.shape.x3thm1;
  c[kLaneX1mth2] = epoch.shape.x1mth2;
  c[kLaneX7thm1] = epoch.shape.x7thm1;
  c[kLaneCosio] = epoch.shape.cosio;
  c[kLaneSinio] = epoch.shape.sinio;
}

}  // namespace tletrack::model
#endif  // HWY_ONCE
