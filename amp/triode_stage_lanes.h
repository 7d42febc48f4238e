// TriodeStage::process over a lane type, one channel's stage per lane, for
// a plate curve of Count coefficients. load() takes the states and the
// coefficients from the channels' records (with the products the scalar
// stage forms on every sample, formed once: the same values), process()
// runs one sample per lane with the scalar stage's operations in its
// order, its branches as lane selects, and store() writes the states back.
//
// Audio thread only; no allocation.
#pragma once

#include "amp/lanes.h"
#include "amp/triode_stage.h"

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

  V plateCurve(V v) const {
    constexpr int top = Count - 1;
    constexpr int evenTop = top - (top & 1);
    constexpr int oddTop = (top & 1) ? top : top - 1;
    V n = curve[evenTop];
    for (int i = evenTop - 2; i >= 0; i -= 2) n = n * v + curve[i];
    V d = curve[oddTop];
    for (int i = oddTop - 2; i >= 1; i -= 2) d = d * v + curve[i];
    d = d * v + L::splat(1.0);
    return n / d;
  }

  V process(V x) {
    const V zero = L::splat(0.0), one = L::splat(1.0);
    const V lo = L::splat(-kTriodeMaxGridDrive), hi = L::splat(kTriodeMaxGridDrive);
    x = L::select(L::isNan(x), zero, x);
    x = L::select(L::lt(x, lo), lo, x);
    x = L::select(L::lt(hi, x), hi, x);

    // Grid conduction where x - Vk >= 0; the other lanes take a radicand of
    // 1 so that no square root of a negative number is formed.
    const auto conducts = L::ge(x - Vk, zero);
    const V radicand = L::select(conducts, one - h4 * Vk + h4 * x, one);
    Vg = L::select(conducts, (L::sqrt(radicand) + h2 * Vk - one) * inv2h, x);
    Ig = (x - Vg) * invRg;

    const V v = Vg - Vk;
    V plateToCathode = L::select(L::lt(v, cutoff), supply, plateCurve(v));
    plateToCathode = L::select(L::finite(plateToCathode), plateToCathode, supply);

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
    Vk = L::select(L::both(L::lt(zero, vk), L::finite(vk)), vk, zero);
    Vp = plate;
    return y;
  }
};
