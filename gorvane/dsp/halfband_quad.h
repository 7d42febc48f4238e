// HalfbandLanes for two channels with both all-pass chains of a stage in
// one four-double vector: lanes 0 and 1 hold chain A of the left and right
// channel, lanes 2 and 3 chain B. Same interface as HalfbandLanes<LanePair,
// N> and, per section and channel, the same operations on the same
// operands (float operands widened to double, each section rounded back to
// float, the recovery from a non-finite output resetting only its
// channel), so the results are the same bit for bit; half the vector
// operations.
//
// For files built for AVX only (include it inside their AVX region).
// Internal linkage, as the other lane blocks.
#pragma once

#include <immintrin.h>

#include "amp/lanes.h"
#include "amp/polyphase_halfband.h"

namespace {

template <typename V, int N>
struct HalfbandQuad;

template <int N>
struct HalfbandQuad<LanePair, N> {
  static constexpr int kPairs = N / 2;
  // Pair j holds sections 2j (chain A) and 2j + 1 (chain B).
  __m256d coefs[kPairs], xHist[kPairs], yHist[kPairs];

  void load(PolyphaseHalfband<N>* const* h) {
    for (int j = 0; j < kPairs; ++j) {
      coefs[j] = gather(h, &PolyphaseHalfband<N>::coefs, j);
      xHist[j] = gather(h, &PolyphaseHalfband<N>::xHist, j);
      yHist[j] = gather(h, &PolyphaseHalfband<N>::yHist, j);
    }
  }
  // The values are floats already; the narrowing is exact.
  void store(PolyphaseHalfband<N>* const* h) const {
    for (int j = 0; j < kPairs; ++j) {
      scatter(h, &PolyphaseHalfband<N>::xHist, j, xHist[j]);
      scatter(h, &PolyphaseHalfband<N>::yHist, j, yHist[j]);
    }
  }

  // n low-rate samples (float values) in, 2n high-rate samples out.
  void upsample(const LanePair* in, LanePair* out, int n) {
    for (int i = 0; i < n; ++i) {
      const __m128d x = static_cast<__m128d>(in[i]);
      __m256d q = _mm256_insertf128_pd(_mm256_castpd128_pd256(x), x, 1);
      for (int j = 0; j < kPairs; ++j) q = section(j, q);
      const int finite = finiteLanes(q);
      if (finite != 0xF) [[unlikely]] q = recover(finite, q);
      out[2 * i] = static_cast<LanePair>(_mm256_castpd256_pd128(q));
      out[2 * i + 1] = static_cast<LanePair>(_mm256_extractf128_pd(q, 1));
    }
  }

  // 2n high-rate samples in, n low-rate samples out: the later sample of
  // each pair feeds chain A, the earlier chain B.
  void downsample(const LanePair* in, LanePair* out, int n) {
    const __m128d half = _mm_set1_pd(0.5);
    for (int i = 0; i < n; ++i) {
      __m256d q = _mm256_insertf128_pd(_mm256_castpd128_pd256(static_cast<__m128d>(in[2 * i + 1])),
                                       static_cast<__m128d>(in[2 * i]), 1);
      for (int j = 0; j < kPairs; ++j) q = section(j, q);
      const __m128d sum = _mm_add_pd(_mm256_castpd256_pd128(q), _mm256_extractf128_pd(q, 1));
      __m128d y = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_mul_pd(half, sum)));
      const int finite = _mm_movemask_pd(_mm_cmpeq_pd(_mm_sub_pd(y, y), _mm_setzero_pd()));
      if (finite != 0x3) [[unlikely]] y = recoverPair(finite, y);
      out[i] = static_cast<LanePair>(y);
    }
  }

 private:
  template <typename Member>
  static __m256d gather(PolyphaseHalfband<N>* const* h, Member member, int j) {
    return _mm256_setr_pd((h[0]->*member)[2 * j], (h[1]->*member)[2 * j], (h[0]->*member)[2 * j + 1],
                          (h[1]->*member)[2 * j + 1]);
  }
  template <typename Member>
  static void scatter(PolyphaseHalfband<N>* const* h, Member member, int j, __m256d v) {
    alignas(32) double d[4];
    _mm256_store_pd(d, v);
    (h[0]->*member)[2 * j] = static_cast<float>(d[0]);
    (h[1]->*member)[2 * j] = static_cast<float>(d[1]);
    (h[0]->*member)[2 * j + 1] = static_cast<float>(d[2]);
    (h[1]->*member)[2 * j + 1] = static_cast<float>(d[3]);
  }

  __m256d section(int j, __m256d u) {
    const __m256d r = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(u, yHist[j]), coefs[j]), xHist[j]);
    const __m256d y = _mm256_cvtps_pd(_mm256_cvtpd_ps(r));
    xHist[j] = u;
    yHist[j] = y;
    return y;
  }

  // Bit k set where lane k is finite (x - x is 0 only for finite x).
  static int finiteLanes(__m256d q) {
    return _mm256_movemask_pd(_mm256_cmp_pd(_mm256_sub_pd(q, q), _mm256_setzero_pd(), _CMP_EQ_OQ));
  }

  // Channel c restarts from silence where either of its chains' outputs
  // (lanes c and c + 2) is not finite; both its outputs are 0.
  __m256d recover(int finite, __m256d q) {
    alignas(32) double d[4];
    _mm256_store_pd(d, q);
    for (int c = 0; c < 2; ++c) {
      const int both = (1 << c) | (1 << (c + 2));
      if ((finite & both) == both) continue;
      clearChannel(c);
      d[c] = 0.0;
      d[c + 2] = 0.0;
    }
    return _mm256_load_pd(d);
  }
  __m128d recoverPair(int finite, __m128d y) {
    alignas(16) double d[2];
    _mm_store_pd(d, y);
    for (int c = 0; c < 2; ++c) {
      if (finite & (1 << c)) continue;
      clearChannel(c);
      d[c] = 0.0;
    }
    return _mm_load_pd(d);
  }
  void clearChannel(int c) {
    alignas(32) double d[4];
    for (__m256d* v : {xHist, yHist}) {
      for (int j = 0; j < kPairs; ++j) {
        _mm256_store_pd(d, v[j]);
        d[c] = 0.0;
        d[c + 2] = 0.0;
        v[j] = _mm256_load_pd(d);
      }
    }
  }
};

}  // namespace
