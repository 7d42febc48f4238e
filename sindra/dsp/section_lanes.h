// Sindra's chain sections over a lane type, one channel's record per lane:
// the one-pole low-pass, the RC coupling high-pass, the inductor section,
// the drive network's and the tone stack's filters. Each runs its scalar
// step's arithmetic in its order; the drive network and the tone stack
// restart from their rest states in the lane whose output turned
// non-finite, as their scalar steps do. Their designs are made beforehand
// (prepare) and fixed while the lanes run; load() and store() move the
// states.
//
// Audio thread only; no allocation.
#pragma once

#include "amp/lanes.h"
#include "sindra/dsp/pot_network.h"
#include "sindra/dsp/preamp_sections.h"
#include "sindra/dsp/presence_tone_stack.h"

namespace {

template <typename V>
struct OnePoleLowPassLanes {
  using L = Lanes<V>;
  V a, oneMinusA, state;

  void load(OnePoleLowPass* const* r) {
    for (int c = 0; c < L::kCount; ++c) {
      L::set(a, c, r[c]->a);
      L::set(oneMinusA, c, r[c]->oneMinusA);
      L::set(state, c, r[c]->state);
    }
  }
  void store(OnePoleLowPass* const* r) const {
    for (int c = 0; c < L::kCount; ++c) r[c]->state = L::get(state, c);
  }
  V step(V x) {
    state = a * x + oneMinusA * state;
    return state;
  }
};

template <typename V>
struct RcHighPassLanes {
  using L = Lanes<V>;
  V coef, yPrev, xPrev;

  void load(RcHighPass* const* r) {
    for (int c = 0; c < L::kCount; ++c) {
      L::set(coef, c, r[c]->coef);
      L::set(yPrev, c, r[c]->yPrev);
      L::set(xPrev, c, r[c]->xPrev);
    }
  }
  void store(RcHighPass* const* r) const {
    for (int c = 0; c < L::kCount; ++c) {
      r[c]->yPrev = L::get(yPrev, c);
      r[c]->xPrev = L::get(xPrev, c);
    }
  }
  V step(V x) {
    const V y = coef * (x - xPrev) + coef * yPrev;
    xPrev = x;
    yPrev = y;
    return y;
  }
};

template <typename V>
struct InductorSectionLanes {
  using L = Lanes<V>;
  V norm, a1, b0, b1, x1, y1;

  void load(InductorSection* const* r) {
    for (int c = 0; c < L::kCount; ++c) {
      L::set(norm, c, r[c]->norm);
      L::set(a1, c, r[c]->a1);
      L::set(b0, c, r[c]->b0);
      L::set(b1, c, r[c]->b1);
      L::set(x1, c, r[c]->x1);
      L::set(y1, c, r[c]->y1);
    }
  }
  void store(InductorSection* const* r) const {
    for (int c = 0; c < L::kCount; ++c) {
      r[c]->x1 = L::get(x1, c);
      r[c]->y1 = L::get(y1, c);
    }
  }
  V step(V x) {
    const V y = norm * (b0 * x + b1 * x1 - a1 * y1);
    x1 = x;
    y1 = y;
    return y;
  }
};

template <typename V>
struct PotNetworkLanes {
  using L = Lanes<V>;
  V N0, N1, N2, N3, N4, D1, D2, D3, D4, norm, restInput;
  V x1, x2, x3, x4, y1, y2, y3, y4;

  // Each record designed (PotNetwork::prepare) for the position in use.
  void load(PotNetwork* const* r) {
    for (int c = 0; c < L::kCount; ++c) {
      const PotNetwork& p = *r[c];
      L::set(N0, c, p.N0);
      L::set(N1, c, p.N1);
      L::set(N2, c, p.N2);
      L::set(N3, c, p.N3);
      L::set(N4, c, p.N4);
      L::set(D1, c, p.D1);
      L::set(D2, c, p.D2);
      L::set(D3, c, p.D3);
      L::set(D4, c, p.D4);
      L::set(norm, c, p.norm);
      L::set(restInput, c, p.restInput);
      L::set(x1, c, p.x1);
      L::set(x2, c, p.x2);
      L::set(x3, c, p.x3);
      L::set(x4, c, p.x4);
      L::set(y1, c, p.y1);
      L::set(y2, c, p.y2);
      L::set(y3, c, p.y3);
      L::set(y4, c, p.y4);
    }
  }
  void store(PotNetwork* const* r) const {
    for (int c = 0; c < L::kCount; ++c) {
      PotNetwork& p = *r[c];
      p.x1 = L::get(x1, c);
      p.x2 = L::get(x2, c);
      p.x3 = L::get(x3, c);
      p.x4 = L::get(x4, c);
      p.y1 = L::get(y1, c);
      p.y2 = L::get(y2, c);
      p.y3 = L::get(y3, c);
      p.y4 = L::get(y4, c);
    }
  }
  V step(V u) {
    const V zero = L::splat(0.0);
    const V y = (N0 * u + N1 * x1 + N2 * x2 + N3 * x3 + N4 * x4 - D1 * y1 - D2 * y2 - D3 * y3 -
                 D4 * y4) *
                norm;
    const auto ok = L::finite(y);
    if (L::all(ok)) [[likely]] {
      x4 = x3;
      x3 = x2;
      x2 = x1;
      x1 = u;
      y4 = y3;
      y3 = y2;
      y2 = y1;
      y1 = y;
      return y;
    }
    x4 = L::select(ok, x3, restInput);
    x3 = L::select(ok, x2, restInput);
    x2 = L::select(ok, x1, restInput);
    x1 = L::select(ok, u, restInput);
    y4 = L::select(ok, y3, zero);
    y3 = L::select(ok, y2, zero);
    y2 = L::select(ok, y1, zero);
    y1 = L::select(ok, y, zero);
    return y1;
  }
};

template <typename V>
struct PresenceToneStackLanes {
  using L = Lanes<V>;
  V B0, B1, B2, B3, B4, A1, A2, A3, A4;
  V s1, s2, s3, s4;

  // Each record designed (PresenceToneStack::prepare) for the positions in use.
  void load(PresenceToneStack* const* r) {
    for (int c = 0; c < L::kCount; ++c) {
      const PresenceToneStack& t = *r[c];
      L::set(B0, c, t.B0);
      L::set(B1, c, t.B1);
      L::set(B2, c, t.B2);
      L::set(B3, c, t.B3);
      L::set(B4, c, t.B4);
      L::set(A1, c, t.A1);
      L::set(A2, c, t.A2);
      L::set(A3, c, t.A3);
      L::set(A4, c, t.A4);
      L::set(s1, c, t.s1);
      L::set(s2, c, t.s2);
      L::set(s3, c, t.s3);
      L::set(s4, c, t.s4);
    }
  }
  void store(PresenceToneStack* const* r) const {
    for (int c = 0; c < L::kCount; ++c) {
      PresenceToneStack& t = *r[c];
      t.s1 = L::get(s1, c);
      t.s2 = L::get(s2, c);
      t.s3 = L::get(s3, c);
      t.s4 = L::get(s4, c);
    }
  }
  V step(V x) {
    const V zero = L::splat(0.0);
    const V y = B0 * x + s1;
    const auto ok = L::finite(y);
    if (L::all(ok)) [[likely]] {
      s1 = B1 * x + s2 - A1 * y;
      s2 = B2 * x + s3 - A2 * y;
      s3 = B3 * x + s4 - A3 * y;
      s4 = B4 * x - A4 * y;
      return y;
    }
    s1 = L::select(ok, B1 * x + s2 - A1 * y, zero);
    s2 = L::select(ok, B2 * x + s3 - A2 * y, zero);
    s3 = L::select(ok, B3 * x + s4 - A3 * y, zero);
    s4 = L::select(ok, B4 * x - A4 * y, zero);
    return L::select(ok, y, zero);
  }
};

}  // namespace
