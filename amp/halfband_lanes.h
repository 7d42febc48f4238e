// PolyphaseHalfband over a lane type: one stage, one direction, for one
// channel per lane. The histories are loaded from the channels' records,
// run over a whole chunk of samples and stored back, with the scalar
// stage's arithmetic per lane (float operands widened to double, each
// section rounded back to float), including its recovery from a
// non-finite output, which resets only the lane it happened in.
//
// Audio thread only; no allocation.
#pragma once

#include "amp/lanes.h"
#include "amp/polyphase_halfband.h"

namespace {

template <typename V, int N>
struct HalfbandLanes {
  using L = Lanes<V>;
  V coefs[N], xHist[N], yHist[N];

  void load(PolyphaseHalfband<N>* const* h) {
    for (int k = 0; k < N; ++k) {
      for (int c = 0; c < L::kCount; ++c) {
        L::set(coefs[k], c, h[c]->coefs[k]);
        L::set(xHist[k], c, h[c]->xHist[k]);
        L::set(yHist[k], c, h[c]->yHist[k]);
      }
    }
  }
  // The values are floats already; the narrowing is exact.
  void store(PolyphaseHalfband<N>* const* h) const {
    for (int k = 0; k < N; ++k) {
      for (int c = 0; c < L::kCount; ++c) {
        h[c]->xHist[k] = static_cast<float>(L::get(xHist[k], c));
        h[c]->yHist[k] = static_cast<float>(L::get(yHist[k], c));
      }
    }
  }

  // n low-rate samples (float values) in, 2n high-rate samples out.
  void upsample(const V* in, V* out, int n) {
    for (int i = 0; i < n; ++i) {
      V a = in[i];
      V b = a;
      for (int k = 0; k < N; k += 2) {
        a = section(k, a);
        b = section(k + 1, b);
      }
      const auto bad = L::either(L::negate(L::finite(a)), L::negate(L::finite(b)));
      if (L::any(bad)) [[unlikely]] recover(bad, a, b);
      out[2 * i] = a;
      out[2 * i + 1] = b;
    }
  }

  // 2n high-rate samples in, n low-rate samples out: the later sample of
  // each pair feeds chain A, the earlier chain B.
  void downsample(const V* in, V* out, int n) {
    const V half = L::splat(0.5);
    for (int i = 0; i < n; ++i) {
      V a = in[2 * i + 1];
      V b = in[2 * i];
      for (int k = 0; k < N; k += 2) {
        a = section(k, a);
        b = section(k + 1, b);
      }
      V y = L::toFloat(half * (a + b));
      const auto bad = L::negate(L::finite(y));
      if (L::any(bad)) [[unlikely]] recover(bad, y, y);
      out[i] = y;
    }
  }

 private:
  V section(int k, V u) {
    const V y = L::toFloat((u - yHist[k]) * coefs[k] + xHist[k]);
    xHist[k] = u;
    yHist[k] = y;
    return y;
  }

  void recover(typename L::Mask bad, V& o0, V& o1) {
    for (int c = 0; c < L::kCount; ++c) {
      if (!L::lane(bad, c)) continue;
      for (int k = 0; k < N; ++k) {
        L::set(xHist[k], c, 0.0);
        L::set(yHist[k], c, 0.0);
      }
      L::set(o0, c, 0.0);
      L::set(o1, c, 0.0);
    }
  }
};

// Runs one half-band stage, a member of every lane's channel record, over
// a chunk: gather the lanes' records, load, run(stage), store. Halfband is
// the lane form to run it in (a four-wide build may pass its own).
template <typename V, int N, template <typename, int> class Halfband = HalfbandLanes, typename Channel,
          typename Run>
void overChunk(Channel* const* ch, PolyphaseHalfband<N> Channel::*member, Run&& run) {
  PolyphaseHalfband<N>* h[Lanes<V>::kCount];
  for (int c = 0; c < Lanes<V>::kCount; ++c) h[c] = &(ch[c]->*member);
  Halfband<V, N> stage;
  stage.load(h);
  run(stage);
  stage.store(h);
}

}  // namespace
