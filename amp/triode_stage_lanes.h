// TriodeStage::process over a lane type, one channel's stage per lane, for
// a plate curve of Count coefficients. load() takes the states and the
// coefficients from the channels' records (with the products the scalar
// stage forms on every sample, formed once: the same values), process()
// runs one sample per lane with the scalar stage's operations in its
// order, its branches as lane selects, and store() writes the states back.
//
// Audio thread only; no allocation.
#pragma once

#include <algorithm>

#include "amp/lanes.h"
#include "amp/triode_stage.h"

namespace {

template <typename V, int Count>
struct TriodeStageLanes {
  static_assert(Count >= 2 && Count <= kTriodeMaxCoefs, "a curve with a denominator");
  using L = Lanes<V>;

  V curve[Count];
  V h4, h2, inv2h, invRg, invRp, supply, cutoff, ckRate, kc, ko;
  V Ip, Ig, Vg, Vk, Vp, out;
  bool limitPlate = false, couplingOutput = false;

  // Every record's model must have Count coefficients and the flags of the
  // first one's.
  void load(TriodeStage* const* s, double rate) {
    limitPlate = s[0]->model.limitPlate;
    couplingOutput = s[0]->model.couplingOutput;
    for (int c = 0; c < L::kCount; ++c) {
      const TriodeStage& t = *s[c];
      for (int k = 0; k < Count; ++k) L::set(curve[k], c, t.curve[k]);
      L::set(h4, c, 4.0 * t.h);
      L::set(h2, c, 2.0 * t.h);
      L::set(inv2h, c, t.inv2h);
      L::set(invRg, c, t.invRg);
      L::set(invRp, c, t.invRp);
      L::set(supply, c, t.supply);
      L::set(cutoff, c, t.model.cutoff);
      L::set(ckRate, c, t.Ck * rate);
      L::set(kc, c, t.kc);
      L::set(ko, c, t.ko);
      L::set(Ip, c, t.Ip);
      L::set(Ig, c, t.Ig);
      L::set(Vg, c, t.Vg);
      L::set(Vk, c, t.Vk);
      L::set(Vp, c, t.Vp);
      L::set(out, c, t.out);
    }
  }

  void store(TriodeStage* const* s) const {
    for (int c = 0; c < L::kCount; ++c) {
      TriodeStage& t = *s[c];
      t.Ip = L::get(Ip, c);
      t.Ig = L::get(Ig, c);
      t.Vg = L::get(Vg, c);
      t.Vk = L::get(Vk, c);
      t.Vp = L::get(Vp, c);
      t.out = L::get(out, c);
    }
  }

  // One sample in three phases, so that a chain can interleave the long
  // dependency chains of several stages (see processInterleaved): begin()
  // up to the curve's argument, Horner steps of numerator and denominator,
  // end() from the quotient on.
  static constexpr int kTop = Count - 1;
  static constexpr int kEvenTop = kTop - (kTop & 1);
  static constexpr int kOddTop = (kTop & 1) ? kTop : kTop - 1;
  static constexpr int kNumeratorSteps = kEvenTop / 2;
  static constexpr int kDenominatorSteps = (kOddTop + 1) / 2;  // the last adds 1

  struct Work {
    V x, v, n, d;
  };

  Work begin(V x) {
    const V zero = L::splat(0.0), one = L::splat(1.0);
    const V lo = L::splat(-kTriodeMaxGridDrive), hi = L::splat(kTriodeMaxGridDrive);
    // NaN and drives beyond the limits are rare; the comparisons fail for NaN.
    if (!L::all(L::both(L::lt(lo, x), L::lt(x, hi)))) {
      x = L::select(L::isNan(x), zero, x);
      x = L::select(L::lt(x, lo), lo, x);
      x = L::select(L::lt(hi, x), hi, x);
    }

    // Grid conduction where x - Vk >= 0; the other lanes take a radicand of
    // 1 so that no square root of a negative number is formed. Mostly no
    // lane conducts, and the square root stays off the cathode's
    // recurrence.
    const auto conducts = L::ge(x - Vk, zero);
    if (L::any(conducts)) {
      const V radicand = L::select(conducts, one - h4 * Vk + h4 * x, one);
      Vg = L::select(conducts, (L::sqrt(radicand) + h2 * Vk - one) * inv2h, x);
    } else {
      Vg = x;
    }
    Ig = (x - Vg) * invRg;
    const V v = Vg - Vk;
    return Work{x, v, curve[kEvenTop], curve[kOddTop]};
  }
  void numeratorStep(Work& w, int j) const { w.n = w.n * w.v + curve[kEvenTop - 2 - 2 * j]; }
  void denominatorStep(Work& w, int j) const {
    w.d = w.d * w.v + (j == kDenominatorSteps - 1 ? L::splat(1.0) : curve[kOddTop - 2 - 2 * j]);
  }

  V end(const Work& w) {
    const V zero = L::splat(0.0);
    // Cut off, or at a root of the curve's denominator: the supply.
    V plateToCathode = w.n / w.d;
    // (A NaN argument gives a NaN quotient: the supply either way.)
    const auto onCurve = L::both(L::ge(w.v, cutoff), L::finite(plateToCathode));
    if (!L::all(onCurve)) plateToCathode = L::select(onCurve, plateToCathode, supply);

    V plate = plateToCathode + Vk;
    if (limitPlate) {
      const V limit = supply + Vk;
      plate = L::select(L::lt(limit, plate), limit, plate);
    }
    Ip = (supply - plate) * invRp;

    V y = plate;
    if (couplingOutput) {
      out = ko * (out + plate - Vp);
      out = L::select(L::finite(out), out, zero);
      y = out;
    }

    const V vk = kc * (ckRate * Vk + Ip + Ig);
    const auto valid = L::both(L::lt(zero, vk), L::finite(vk));
    if (L::all(valid)) {
      Vk = vk;
    } else {
      Vk = L::select(valid, vk, zero);
    }
    Vp = plate;
    return y;
  }

  V process(V x) {
    Work w = begin(x);
#pragma GCC unroll 16
    for (int j = 0; j < kNumeratorSteps; ++j) numeratorStep(w, j);
#pragma GCC unroll 16
    for (int j = 0; j < kDenominatorSteps; ++j) denominatorStep(w, j);
    return end(w);
  }
};

// Pass s of `Steps` interleaved passes for one stage: its numerator and
// denominator steps each run in the last passes, so that all stages of a
// pass end together.
template <int Steps, typename Stage>
[[gnu::always_inline]] inline void alignedHornerSteps(const Stage& stage, typename Stage::Work& w, int s) {
  if (s >= Steps - Stage::kNumeratorSteps) stage.numeratorStep(w, s - (Steps - Stage::kNumeratorSteps));
  if (s >= Steps - Stage::kDenominatorSteps) stage.denominatorStep(w, s - (Steps - Stage::kDenominatorSteps));
}

// Three stages on one sample each, their Horner steps interleaved (aligned
// at the end) so that the processor works on all three dependency chains
// at once. Each stage's own operations keep their order.
template <typename V, int CA, int CB, int CC>
[[gnu::always_inline]] inline void processInterleaved(TriodeStageLanes<V, CA>& a, V& xa, TriodeStageLanes<V, CB>& b, V& xb,
                               TriodeStageLanes<V, CC>& c, V& xc) {
  using A = TriodeStageLanes<V, CA>;
  using B = TriodeStageLanes<V, CB>;
  using C = TriodeStageLanes<V, CC>;
  auto wa = a.begin(xa);
  auto wb = b.begin(xb);
  auto wc = c.begin(xc);
  constexpr int steps = std::max({A::kNumeratorSteps, A::kDenominatorSteps, B::kNumeratorSteps,
                                  B::kDenominatorSteps, C::kNumeratorSteps, C::kDenominatorSteps});
#pragma GCC unroll 16
  for (int s = 0; s < steps; ++s) {
    alignedHornerSteps<steps>(c, wc, s);
    alignedHornerSteps<steps>(a, wa, s);
    alignedHornerSteps<steps>(b, wb, s);
  }
  xa = a.end(wa);
  xb = b.end(wb);
  xc = c.end(wc);
}

// Two stages (of any lane types) on one sample each, interleaved as
// above.
template <typename VA, int CA, typename VC, int CC>
[[gnu::always_inline]] inline void processInterleaved(TriodeStageLanes<VA, CA>& a, VA& xa,
                                                      TriodeStageLanes<VC, CC>& c, VC& xc) {
  using A = TriodeStageLanes<VA, CA>;
  using C = TriodeStageLanes<VC, CC>;
  auto wa = a.begin(xa);
  auto wc = c.begin(xc);
  constexpr int steps =
      std::max({A::kNumeratorSteps, A::kDenominatorSteps, C::kNumeratorSteps, C::kDenominatorSteps});
#pragma GCC unroll 16
  for (int s = 0; s < steps; ++s) {
    alignedHornerSteps<steps>(c, wc, s);
    alignedHornerSteps<steps>(a, wa, s);
  }
  xa = a.end(wa);
  xc = c.end(wc);
}

}  // namespace
