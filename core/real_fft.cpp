#include "core/real_fft.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

constexpr double kSqrtHalf = 0.7071067811865476;

// Two doubles as one value. GCC and Clang lower these to SSE2 (or NEON)
// registers where available and to plain scalar code elsewhere, so the
// passes need no per-platform intrinsics.
using Pair = double __attribute__((vector_size(16)));

inline Pair load(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }
inline Pair swapped(Pair v) { return __builtin_shufflevector(v, v, 1, 0); }
inline Pair lows(Pair a, Pair b) { return __builtin_shufflevector(a, b, 0, 2); }
inline Pair highs(Pair a, Pair b) { return __builtin_shufflevector(a, b, 1, 3); }

// Decimation in time. After the first pass every group of four holds the
// 4-point spectrum (packed) of the input samples b, b + N/4, b + N/2,
// b + 3N/4; neighbouring groups are the even and odd halves of the next
// longer sub-sequence, so each later pass merges pairs of packed spectra.
//
// Groups i and i + N/8 start at the neighbouring samples b and b + 1 (b is
// even), so they are computed together from pairs of adjacent samples.
template <int N>
void forwardRadix4(const double* __restrict x, const int* __restrict bitReverse,
                   double* __restrict w) {
  constexpr int Q = N / 4;
  for (int i = 0; i < N / 8; ++i) {
    const int b = bitReverse[i];
    const Pair a0 = load(x + b), a1 = load(x + b + Q);
    const Pair a2 = load(x + b + 2 * Q), a3 = load(x + b + 3 * Q);
    const Pair e = a0 + a2, f = a1 + a3;
    const Pair g0 = e + f, g1 = a0 - a2, g2 = e - f, g3 = a1 - a3;
    store(w + 4 * i, lows(g0, g1));
    store(w + 4 * i + 2, lows(g2, g3));
    store(w + 4 * i + N / 2, highs(g0, g1));
    store(w + 4 * i + N / 2 + 2, highs(g2, g3));
  }
}

// Merges pairs of 4-point spectra; the only twiddle is e^{+i pi/4}.
template <int N>
void forwardEight(const double* __restrict w, double* __restrict o) {
  for (int i = 0; i < N; i += 8) {
    const double* g = w + i;
    double* z = o + i;
    const double d = kSqrtHalf * (g[5] - g[7]);
    const double s = kSqrtHalf * (g[5] + g[7]);
    z[0] = g[0] + g[4];
    z[4] = g[0] - g[4];
    z[2] = g[2];
    z[6] = g[6];
    z[1] = g[1] + d;
    z[3] = g[1] - d;
    z[5] = g[3] + s;
    z[7] = s - g[3];
  }
}

// Runs body(k, base) for the bin pairs k = 2, 4, ..., L/4 - 2 of every
// block. Short blocks (L <= 128) loop over bins outside, so the twiddles of
// a pair stay in registers across all blocks; long blocks loop over blocks
// outside, so the eight streams of a block run contiguously.
template <int N, int L, typename Body>
inline __attribute__((always_inline)) void sweep(const Body& body) {
  if constexpr (L <= 128) {
    for (int k = 2; k < L / 4; k += 2) {
      for (int base = 0; base < N; base += L) body(k, base);
    }
  } else {
    for (int base = 0; base < N; base += L) {
      for (int k = 2; k < L / 4; k += 2) body(k, base);
    }
  }
}

// Merges the packed spectra E (first half of each block of L) and O (second
// half) into the packed spectrum of length L: Z[k] = E[k] + W^k O[k] and
// Z[L/2 - k] = conj(E[k] - W^k O[k]) with W = e^{+2 pi i / L}. cos and sin of
// 2 pi k / L are table entries k N/L and (L/4 - k) N/L.
//
// Bins 0, 1 and L/4 go one by one, the rest in pairs (k, k + 1), which keeps
// the pairs' loads aligned.
template <int N, int L>
void forwardCombine(const double* __restrict cosine, const double* __restrict src,
                    double* __restrict dst) {
  constexpr int half = L / 2;
  constexpr int quarter = L / 4;
  constexpr int stride = N / L;
  const double c1 = cosine[stride];
  const double s1 = cosine[(quarter - 1) * stride];
  for (int base = 0; base < N; base += L) {
    const double* e = src + base;
    const double* o = e + half;
    double* z = dst + base;
    z[0] = e[0] + o[0];
    z[half] = e[0] - o[0];
    z[quarter] = e[quarter];
    z[half + quarter] = o[quarter];
    const double tr = c1 * o[1] - s1 * o[quarter + 1];
    const double ti = s1 * o[1] + c1 * o[quarter + 1];
    z[1] = e[1] + tr;
    z[half + 1] = e[quarter + 1] + ti;
    z[half - 1] = e[1] - tr;
    z[L - 1] = ti - e[quarter + 1];
  }
  const auto pair = [&](int k, int base) {
    const Pair c = {cosine[k * stride], cosine[(k + 1) * stride]};
    const Pair s = {cosine[(quarter - k) * stride], cosine[(quarter - k - 1) * stride]};
    const double* e = src + base;
    const double* o = e + half;
    double* z = dst + base;
    const Pair orr = load(o + k), oi = load(o + quarter + k);
    const Pair tr = c * orr - s * oi;
    const Pair ti = s * orr + c * oi;
    const Pair er = load(e + k), ei = load(e + quarter + k);
    store(z + k, er + tr);
    store(z + half + k, ei + ti);
    store(z + half - k - 1, swapped(er - tr));
    store(z + L - k - 1, swapped(ti - ei));
  };
  sweep<N, L>(pair);
}

// Exact inverse of forwardCombine up to a factor 2: splits Z of length L
// into 2E and 2O.
template <int N, int L>
void inverseSplit(const double* __restrict cosine, const double* __restrict src,
                  double* __restrict dst) {
  constexpr int half = L / 2;
  constexpr int quarter = L / 4;
  constexpr int stride = N / L;
  const double c1 = cosine[stride];
  const double s1 = cosine[(quarter - 1) * stride];
  for (int base = 0; base < N; base += L) {
    const double* z = src + base;
    double* e = dst + base;
    double* o = e + half;
    e[0] = z[0] + z[half];
    o[0] = z[0] - z[half];
    e[quarter] = 2.0 * z[quarter];
    o[quarter] = 2.0 * z[half + quarter];
    const double ar = z[1], ai = z[half + 1];
    const double br = z[half - 1], bi = z[L - 1];
    e[1] = ar + br;
    e[quarter + 1] = ai - bi;
    const double tr = ar - br;
    const double ti = ai + bi;
    o[1] = c1 * tr + s1 * ti;
    o[quarter + 1] = c1 * ti - s1 * tr;
  }
  const auto pair = [&](int k, int base) {
    const Pair c = {cosine[k * stride], cosine[(k + 1) * stride]};
    const Pair s = {cosine[(quarter - k) * stride], cosine[(quarter - k - 1) * stride]};
    const double* z = src + base;
    double* e = dst + base;
    double* o = e + half;
    const Pair ar = load(z + k), ai = load(z + half + k);
    const Pair br = swapped(load(z + half - k - 1)), bi = swapped(load(z + L - k - 1));
    store(e + k, ar + br);
    store(e + quarter + k, ai - bi);
    const Pair tr = ar - br;
    const Pair ti = ai + bi;
    store(o + k, c * tr + s * ti);
    store(o + quarter + k, c * ti - s * tr);
  };
  sweep<N, L>(pair);
}

template <int N>
void inverseEight(const double* __restrict z, double* __restrict w) {
  for (int i = 0; i < N; i += 8) {
    const double* g = z + i;
    double* o = w + i;
    const double tr = g[1] - g[3];
    const double ti = g[5] + g[7];
    o[0] = g[0] + g[4];
    o[4] = g[0] - g[4];
    o[2] = 2.0 * g[2];
    o[6] = 2.0 * g[6];
    o[1] = g[1] + g[3];
    o[3] = g[5] - g[7];
    o[5] = kSqrtHalf * (tr + ti);
    o[7] = kSqrtHalf * (ti - tr);
  }
}

// Inverse 4-point transforms, each written straight to its bit-reversed
// sample positions, so no reordering step is needed. As in the forward
// pass, groups i and i + N/8 fill adjacent samples and go together.
template <int N>
void inverseRadix4(const double* __restrict w, const int* __restrict bitReverse,
                   double* __restrict y) {
  constexpr int Q = N / 4;
  const Pair two = {2.0, 2.0};
  for (int i = 0; i < N / 8; ++i) {
    const int b = bitReverse[i];
    const Pair p01 = load(w + 4 * i), p23 = load(w + 4 * i + 2);
    const Pair q01 = load(w + 4 * i + N / 2), q23 = load(w + 4 * i + N / 2 + 2);
    const Pair g0 = lows(p01, q01), g1 = highs(p01, q01);
    const Pair g2 = lows(p23, q23), g3 = highs(p23, q23);
    const Pair e = g0 + g2, f = g0 - g2;
    const Pair r = two * g1, m = two * g3;
    store(y + b, e + r);
    store(y + b + Q, f + m);
    store(y + b + 2 * Q, e - r);
    store(y + b + 3 * Q, f - m);
  }
}

template <int N, int... Step>
void forwardCombineAll(const double* cosine, double*& src, double*& dst,
                       std::integer_sequence<int, Step...>) {
  ((forwardCombine<N, (16 << Step)>(cosine, src, dst), std::swap(src, dst)), ...);
}

template <int N, int... Step>
void inverseSplitAll(const double* cosine, const double*& src, double*& dst, double*& spare,
                     std::integer_sequence<int, Step...>) {
  ((inverseSplit<N, (N >> Step)>(cosine, src, dst), src = dst, std::swap(dst, spare)), ...);
}

}  // namespace

template <int Log2N>
FixedRealFft<Log2N>::FixedRealFft() : work_(kSize), bitReverse_(kSize / 4), cosine_(kSize / 4) {
  constexpr int bits = Log2N - 2;
  for (int i = 0; i < kSize / 4; ++i) {
    int reversed = 0;
    for (int bit = 0; bit < bits; ++bit) {
      reversed |= ((i >> bit) & 1) << (bits - 1 - bit);
    }
    bitReverse_[i] = reversed;
  }
  const double step = std::numbers::pi / (kSize / 2);
  for (int i = 0; i < kSize / 4; ++i) {
    cosine_[i] = std::cos(i * step);
  }
}

// Log2N - 1 passes in all; the first pass's destination is chosen so that
// the ping-pong between work buffer and output ends in the output.
template <int Log2N>
void FixedRealFft<Log2N>::forward(const double* input, double* output) {
  constexpr int passes = Log2N - 1;
  double* dst = (passes % 2 == 1) ? output : work_.data();
  double* src = (passes % 2 == 1) ? work_.data() : output;
  forwardRadix4<kSize>(input, bitReverse_.data(), dst);
  std::swap(src, dst);
  forwardEight<kSize>(src, dst);
  std::swap(src, dst);
  forwardCombineAll<kSize>(cosine_.data(), src, dst, std::make_integer_sequence<int, Log2N - 3>{});
}

template <int Log2N>
void FixedRealFft<Log2N>::inverse(const double* spectrum, double* output) {
  constexpr int passes = Log2N - 1;
  // The first split reads the caller's spectrum and never writes it.
  double* dst = (passes % 2 == 1) ? output : work_.data();
  double* spare = (passes % 2 == 1) ? work_.data() : output;
  const double* src = spectrum;
  inverseSplitAll<kSize>(cosine_.data(), src, dst, spare,
                         std::make_integer_sequence<int, Log2N - 3>{});
  inverseEight<kSize>(src, dst);
  inverseRadix4<kSize>(dst, bitReverse_.data(), spare);
}

template <int Log2N>
void FixedRealFft<Log2N>::rescale(double* buffer) const {
  constexpr double scale = 1.0 / kSize;  // a power of two: exact
  for (int i = 0; i < kSize; ++i) {
    buffer[i] *= scale;
  }
}

template class FixedRealFft<11>;
template class FixedRealFft<12>;
