// Biquad::step over a lane type: one channel's record per lane, with the
// record's arithmetic and its restart from silence on a non-finite result
// (only in the lane it happened in). The coefficients are fixed while the
// lanes run; load() and store() move the histories.
//
// Audio thread only; no allocation.
#pragma once

#include "amp/lanes.h"
#include "core/biquad.h"

namespace {

template <typename V>
struct BiquadLanes {
  using L = Lanes<V>;
  V norm, a1, a2, b0, b1, b2;
  V x1, x2, y1, y2;

  void load(Biquad* const* r) {
    for (int c = 0; c < L::kCount; ++c) {
      const Biquad& q = *r[c];
      L::set(norm, c, q.norm);
      L::set(a1, c, q.a1);
      L::set(a2, c, q.a2);
      L::set(b0, c, q.b0);
      L::set(b1, c, q.b1);
      L::set(b2, c, q.b2);
      L::set(x1, c, q.x1);
      L::set(x2, c, q.x2);
      L::set(y1, c, q.y1);
      L::set(y2, c, q.y2);
    }
  }
  void store(Biquad* const* r) const {
    for (int c = 0; c < L::kCount; ++c) {
      Biquad& q = *r[c];
      q.x1 = L::get(x1, c);
      q.x2 = L::get(x2, c);
      q.y1 = L::get(y1, c);
      q.y2 = L::get(y2, c);
    }
  }

  V step(V x) {
    const V zero = L::splat(0.0);
    const V y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) * norm;
    const auto ok = L::finite(y);
    if (L::all(ok)) [[likely]] {
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      return y;
    }
    x2 = L::select(ok, x1, zero);
    x1 = L::select(ok, x, zero);
    y2 = L::select(ok, y1, zero);
    y1 = L::select(ok, y, zero);
    return y1;
  }
};

}  // namespace
