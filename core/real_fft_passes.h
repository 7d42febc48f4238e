// The passes of the fixed real FFTs, written once over a vector type of two
// or four doubles and compiled into each width's translation unit
// (real_fft.cpp, real_fft_avx.cpp). Every lane runs the same scalar
// operations in the same order whatever the width, so both widths give the
// same results bit for bit.
//
// Internal to the core: include only from those two files. The passes have
// internal linkage so that each file keeps its own copy, compiled for its
// own instruction set; real_fft_avx.cpp includes this header inside its
// AVX region and the standard headers below before it.
#pragma once

#include <cstring>
#include <utility>

#include "core/double_vectors.h"

namespace real_fft_detail {

#if defined(__x86_64__) || defined(__i386__)
#define REAL_FFT_HAS_AVX 1
// Four-wide transforms, defined in real_fft_avx.cpp; run them only where
// the CPU and the operating system support AVX.
template <int Log2N>
void forwardFourWide(const double* input, double* output, double* work, const int* bitReverse,
                     const double* cosine);
template <int Log2N>
void inverseFourWide(const double* spectrum, double* output, double* work, const int* bitReverse,
                     const double* cosine);
#endif

}  // namespace real_fft_detail

namespace {

constexpr double kSqrtHalf = 0.7071067811865476;

template <typename V>
inline V reversed(V v) {
  if constexpr (kLanes<V> == 2) {
    return __builtin_shufflevector(v, v, 1, 0);
  } else {
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
  }
}
template <typename V>
inline V splat(double s) {
  if constexpr (kLanes<V> == 2) {
    return V{s, s};
  } else {
    return V{s, s, s, s};
  }
}
// t[i], t[i + step], ... one per lane.
template <typename V>
inline V gather(const double* t, int i, int step) {
  if constexpr (kLanes<V> == 2) {
    return V{t[i], t[i + step]};
  } else {
    return V{t[i], t[i + step], t[i + 2 * step], t[i + 3 * step]};
  }
}

// Memory access for one bin (double) or neighbouring bins (a vector), so
// each butterfly is written once for all widths. "Down" accesses address
// bins that run downwards from p: p[0] for the first lane, p[-1] for the
// second and so on.
template <typename V>
struct Bins {
  static constexpr int W = kLanes<V>;
  static V get(const double* p) { return load<V>(p); }
  static V getDown(const double* p) { return reversed(load<V>(p - (W - 1))); }
  static void put(double* p, V v) { store(p, v); }
  static void putDown(double* p, V v) { store(p - (W - 1), reversed(v)); }
  static V table(const double* t, int i, int step) { return gather<V>(t, i, step); }
};

template <>
struct Bins<double> {
  static double get(const double* p) { return *p; }
  static double getDown(const double* p) { return *p; }
  static void put(double* p, double v) { *p = v; }
  static void putDown(double* p, double v) { *p = v; }
  static double table(const double* t, int i, int) { return t[i]; }
};

// cos and sin of 2 pi j / L for the bins j, j + 1, ... from the table of
// cos(2 pi i / N): entries j N/L and (L/4 - j) N/L.
template <int N, int L, typename V>
struct Twiddle {
  V c, s;
  Twiddle(const double* cosine, int j)
      : c(Bins<V>::table(cosine, j * (N / L), N / L)),
        s(Bins<V>::table(cosine, (L / 4 - j) * (N / L), -(N / L))) {}
};

// Twiddles of bins j, j + 1, ... for the passes L/2 and L.
template <int N, int L, typename V>
struct TwoTwiddles {
  Twiddle<N, L / 2, V> half;
  Twiddle<N, L, V> full;
  TwoTwiddles(const double* cosine, int j) : half(cosine, j), full(cosine, j) {}
};

// Decimation in time. The first sweep does the first three passes for
// groups of 16-point blocks at once: the radix-4 pass reading the input
// through the bit-reverse table, the 8-point pass and the merge into
// 16-point spectra. Block p (p < N/16W for W lanes) starts at the sample
// b = table[4p], a multiple of W, and the blocks starting at b + 1, ...,
// b + W - 1 are p + N/32, p + N/64 and p + 3N/64 (the lane index reversed
// over two bits, times N/64), so each vector lane carries one block and the
// passes run without shuffles until the results are stored.

// Where row r of the four-wide row layout (below) starts in the work buffer.
// From 4096 points a two-level merge inside the quarters reads sixteen rows
// 4 KB apart, which all fall in one set of the first-level cache and evict
// each other; one cache line of padding after every 4 KB of rows spreads
// them over sets. Shorter transforms never touch more rows 4 KB apart than
// a set holds, and run unpadded (the padding's address arithmetic costs
// them time).
constexpr int kRowRunLog2 = 7;  // 128 rows of four doubles: 4 KB
template <int N>
constexpr int kRowPad = N >= 4096 ? 8 : 0;  // doubles: one 64-byte line
template <int N>
constexpr int kWorkDoubles = N + (N / 4 >> kRowRunLog2) * kRowPad<N>;
template <int N, typename V>
inline __attribute__((always_inline)) int rowOffset(int r) {
  return kLanes<V> * r + kRowPad<N> * (r >> kRowRunLog2);
}

// Where lane l's block stores its 16 values, relative to lane 0's.
template <int N>
constexpr int kLaneOffset[4] = {0, N / 2, N / 4, 3 * N / 4};

// cos(2 pi k / L) for k = 0 .. L/4, in every lane.
template <int N, int L, typename V>
struct LaneTwiddles {
  V c[L / 4 + 1];
  explicit LaneTwiddles(const double* cosine) {
    for (int k = 0; k < L / 4; ++k) c[k] = splat<V>(cosine[k * (N / L)]);
    c[L / 4] = splat<V>(0.0);  // unused: bin L/4 has no twiddle
  }
};

// Bin k of one merge pass: E[k] = (er, ei) and O[k] = (orr, oi) with the
// twiddle W^k = (c, s) give Z[k] = (zr, zi) and Z[L/2 - k] = (mr, mi).
// Every merge, whatever its layout, runs these operations.
template <typename V>
struct MergedBin {
  V zr, zi, mr, mi;
};
template <typename V>
inline __attribute__((always_inline)) MergedBin<V> mergeValues(V er, V ei, V orr, V oi, V c, V s) {
  const V tr = c * orr - s * oi;
  const V ti = s * orr + c * oi;
  return {er + tr, ei + ti, er - tr, ti - ei};
}

// Bin k of one split, the inverse up to a factor 2: Z[k] = (ar, ai) and
// Z[L/2 - k] = (br, bi) give 2E[k] = (er, ei) and 2O[k] = (orr, oi).
template <typename V>
struct SplitBins {
  V er, ei, orr, oi;
};
template <typename V>
inline __attribute__((always_inline)) SplitBins<V> splitValues(V ar, V ai, V br, V bi, V c, V s) {
  const V tr = ar - br;
  const V ti = ai + bi;
  return {ar + br, ai - bi, c * tr + s * ti, c * ti - s * tr};
}

// One merge pass in lane form, the same operations as mergeBin.
template <int N, int L, typename V>
inline __attribute__((always_inline)) void laneMerge(const V* e, const V* o, V* z,
                                                     const LaneTwiddles<N, L, V>& w) {
  constexpr int half = L / 2, quarter = L / 4;
  z[0] = e[0] + o[0];
  z[half] = e[0] - o[0];
  z[quarter] = e[quarter];
  z[half + quarter] = o[quarter];
  for (int k = 1; k < quarter; ++k) {
    const MergedBin<V> b = mergeValues(e[k], e[quarter + k], o[k], o[quarter + k], w.c[k],
                                       w.c[quarter - k]);
    z[k] = b.zr;
    z[half + k] = b.zi;
    z[half - k] = b.mr;
    z[L - k] = b.mi;
  }
}

// One split in lane form, the same operations as splitBin.
template <int N, int L, typename V>
inline __attribute__((always_inline)) void laneSplit(const V* z, V* e, V* o,
                                                     const LaneTwiddles<N, L, V>& w) {
  constexpr int half = L / 2, quarter = L / 4;
  const V two = splat<V>(2.0);
  e[0] = z[0] + z[half];
  o[0] = z[0] - z[half];
  e[quarter] = two * z[quarter];
  o[quarter] = two * z[half + quarter];
  for (int k = 1; k < quarter; ++k) {
    const SplitBins<V> b =
        splitValues(z[k], z[half + k], z[half - k], z[L - k], w.c[k], w.c[quarter - k]);
    e[k] = b.er;
    e[quarter + k] = b.ei;
    o[k] = b.orr;
    o[quarter + k] = b.oi;
  }
}

// Lane vectors z[i], z[i + 1], ... (value i of every lane) to and from
// each lane's consecutive values: a transpose of W by W.
template <typename V>
inline __attribute__((always_inline)) void transpose(V* v) {
  if constexpr (kLanes<V> == 2) {
    const V a = v[0], b = v[1];
    v[0] = __builtin_shufflevector(a, b, 0, 2);
    v[1] = __builtin_shufflevector(a, b, 1, 3);
  } else {
    const V t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 2, 6);
    const V t1 = __builtin_shufflevector(v[0], v[1], 1, 5, 3, 7);
    const V t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 2, 6);
    const V t3 = __builtin_shufflevector(v[2], v[3], 1, 5, 3, 7);
    v[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    v[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    v[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    v[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  }
}

// Groups 4p .. 4p + 3 start at samples b, b + N/8, b + N/16, b + 3N/16:
// offsets in steps of N/16, the group index reversed over two bits.
constexpr int kGroupStart[4] = {0, 2, 1, 3};

// One group of 16-point blocks, one block per lane: the radix-4 pass
// through the bit-reverse table, the 8-point pass and the merge into
// 16-point spectra, left in z as lane vectors.
template <int N, typename V>
inline __attribute__((always_inline)) void forwardSixteenGroup(const double* __restrict x,
                                                               const int* __restrict bitReverse,
                                                               int p, V h,
                                                               const LaneTwiddles<N, 16, V>& w16,
                                                               V* z) {
  constexpr int S = N / 16;  // sample step inside a block
  constexpr int Len = 16;
  const double* in = x + bitReverse[4 * p];
  V g[Len];
  for (int t = 0; t < 4; ++t) {
    const double* q = in + kGroupStart[t] * S;
    const V a0 = load<V>(q), a1 = load<V>(q + 4 * S), a2 = load<V>(q + 8 * S),
            a3 = load<V>(q + 12 * S);
    const V e = a0 + a2, f = a1 + a3;
    g[4 * t] = e + f;
    g[4 * t + 1] = a0 - a2;
    g[4 * t + 2] = e - f;
    g[4 * t + 3] = a1 - a3;
  }
  // 8-point pass: the only twiddle is e^{+i pi/4}.
  V u[Len];
  for (int i = 0; i < Len; i += 8) {
    const V* v = g + i;
    V* t = u + i;
    const V d = h * (v[5] - v[7]);
    const V s = h * (v[5] + v[7]);
    t[0] = v[0] + v[4];
    t[4] = v[0] - v[4];
    t[2] = v[2];
    t[6] = v[6];
    t[1] = v[1] + d;
    t[3] = v[1] - d;
    t[5] = v[3] + s;
    t[7] = s - v[3];
  }
  laneMerge<N, 16, V>(u, u + 8, z, w16);
}

// The same for 32-point blocks: groups 2q and 2q + 1 are the two
// consecutive 16-point blocks of each lane's 32, merged in lane form (the
// operations of forwardCombine at 32) before anything is stored.
template <int N, typename V>
void forwardThirtyTwo(const double* __restrict x, const int* __restrict bitReverse,
                      const double* __restrict cosine, double* __restrict w) {
  constexpr int W = kLanes<V>;
  constexpr int L = 32, M = 16;
  const V h = splat<V>(kSqrtHalf);
  const LaneTwiddles<N, 16, V> w16(cosine);
  const LaneTwiddles<N, 32, V> w32(cosine);
  for (int q = 0; q < N / (L * W); ++q) {
    V x2[L];
    for (int r = 0; r < 2; ++r) forwardSixteenGroup<N, V>(x, bitReverse, 2 * q + r, h, w16, x2 + M * r);
    V z[L];
    laneMerge<N, L, V>(x2, x2 + M, z, w32);
    double* out = w + L * q;
    for (int i = 0; i < L; i += W) {
      transpose(z + i);
      for (int l = 0; l < W; ++l) store(out + kLaneOffset<N>[l] + i, z[i + l]);
    }
  }
}

// The same for 64-point blocks: the groups 4q .. 4q + 3 are the four
// consecutive 16-point blocks of each lane's 64, so the merges 32 and 64
// run in lane form too (the operations of forwardCombineTwo), before
// anything is stored; at small lengths the vector sweeps spend most of
// their time on the scalar and two-wide bins.
template <int N, typename V, bool Rows = false>
void forwardSixtyFour(const double* __restrict x, const int* __restrict bitReverse,
                      const double* __restrict cosine, double* __restrict w) {
  constexpr int W = kLanes<V>;
  constexpr int L = 64, M = 16, m = 8;
  const V h = splat<V>(kSqrtHalf);
  const LaneTwiddles<N, 16, V> w16(cosine);
  const LaneTwiddles<N, 32, V> w32(cosine);
  const LaneTwiddles<N, 64, V> w64(cosine);
  const V h64 = splat<V>(cosine[N / 8]);
  for (int q = 0; q < N / (L * W); ++q) {
    V x4[L];
    for (int r = 0; r < 4; ++r) forwardSixteenGroup<N, V>(x, bitReverse, 4 * q + r, h, w16, x4 + M * r);
    const V* a = x4;
    const V* b = x4 + M;
    const V* cc = x4 + 2 * M;
    const V* d = x4 + 3 * M;
    // Rows are stored straight into the work buffer; staging the 64
    // vectors in z (more than the registers hold) cost a store and a load
    // each. The packed layout stages them for its transposes.
    V z[L];
    double* rows = w + rowOffset<N, V>(L * q);
    auto put = [&](int i, V v) {
      if constexpr (Rows) {
        store(rows + W * i, v);
      } else {
        z[i] = v;
      }
    };
    {
      const V e0 = a[0] + b[0], eq = a[0] - b[0];
      const V o0 = cc[0] + d[0], oq = cc[0] - d[0];
      put(0, e0 + o0);
      put(L / 2, e0 - o0);
      put(L / 4, eq);
      put(L / 2 + L / 4, oq);
      const V er = a[m], ei = b[m], pr = cc[m], pi = d[m];
      const V xr = h64 * pr - h64 * pi;
      const V xi = h64 * pr + h64 * pi;
      put(m, er + xr);
      put(L / 2 + m, ei + xi);
      put(L / 2 - m, er - xr);
      put(L - m, xi - ei);
    }
    for (int j = 1; j < m; ++j) {
      const V c2 = w32.c[j], s2 = w32.c[m - j], c = w64.c[j], s = w64.c[M - j];
      const V br = b[j], bi = b[m + j];
      const V tr = c2 * br - s2 * bi;
      const V ti = s2 * br + c2 * bi;
      const V ar = a[j], ai = a[m + j];
      const V er = ar + tr, ei = ai + ti, fr = ar - tr, fi = ti - ai;
      const V dr = d[j], di = d[m + j];
      const V ur = c2 * dr - s2 * di;
      const V ui = s2 * dr + c2 * di;
      const V cr = cc[j], ci = cc[m + j];
      const V pr = cr + ur, pi = ci + ui, gr = cr - ur, gi = ui - ci;
      const V xr = c * pr - s * pi;
      const V xi = s * pr + c * pi;
      put(j, er + xr);
      put(L / 2 + j, ei + xi);
      put(L / 2 - j, er - xr);
      put(L - j, xi - ei);
      const V yr = s * gr - c * gi;
      const V yi = c * gr + s * gi;
      put(L / 4 - j, fr + yr);
      put(L / 2 + L / 4 - j, fi + yi);
      put(L / 4 + j, fr - yr);
      put(L / 2 + L / 4 + j, yi - fi);
    }
    if constexpr (!Rows) {
      double* out = w + L * q;
      for (int i = 0; i < L; i += W) {
        transpose(z + i);
        for (int l = 0; l < W; ++l) store(out + kLaneOffset<N>[l] + i, z[i + l]);
      }
    }
  }
}

// Runs body(j, twiddles(j), base) for the bins j = 2, 3, ... < last of
// every block of L: bins 2 and 3 as a pair, the rest in groups of W
// starting at W, which keeps the groups' loads aligned. Within a span of
// kSpan points the bins are the outer loop, so a bin's twiddles are read
// once for all the span's blocks while the span's part of both buffers
// stays in the first-level cache (looping over bins across the whole of
// N = 4096 evicts it). twiddles takes a value of the vector type as a tag.
constexpr int kSpan = 1024;

template <int N, int L, typename V, typename Twiddles, typename Body>
inline __attribute__((always_inline)) void sweep(int last, const Twiddles& twiddles,
                                                 const Body& body) {
  // At most N: shorter transforms are one span.
  constexpr int span = L > kSpan ? L : (kSpan < N ? kSpan : N);
  constexpr int W = kLanes<V>;
  for (int chunk = 0; chunk < N; chunk += span) {
    if constexpr (W > 2) {
      const auto w = twiddles(Pair{}, 2);
      for (int base = chunk; base < chunk + span; base += L) body(2, w, base);
    }
    for (int j = W; j < last; j += W) {
      const auto w = twiddles(V{}, j);
      for (int base = chunk; base < chunk + span; base += L) body(j, w, base);
    }
  }
}

// One merge pass: the packed spectra E (first half of each block of L) and
// O (second half) become the packed spectrum of length L:
// Z[k] = E[k] + W^k O[k] and Z[L/2 - k] = conj(E[k] - W^k O[k]) with
// W = e^{+2 pi i / L}.
template <typename V>
inline __attribute__((always_inline)) void mergeBin(const double* e, const double* o, double* z,
                                                    int half, int quarter, int k, V c, V s) {
  using B = Bins<V>;
  const MergedBin<V> b = mergeValues(B::get(e + k), B::get(e + quarter + k), B::get(o + k),
                                     B::get(o + quarter + k), c, s);
  B::put(z + k, b.zr);
  B::put(z + half + k, b.zi);
  B::putDown(z + half - k, b.mr);
  B::putDown(z + 2 * half - k, b.mi);
}

// Bins 0 and L/4 are real-only; bin 1 goes alone and the rest in vectors.
template <int N, int L, typename V>
void forwardCombine(const double* __restrict cosine, const double* __restrict src,
                    double* __restrict dst) {
  constexpr int half = L / 2;
  constexpr int quarter = L / 4;
  const Twiddle<N, L, double> w1(cosine, 1);
  for (int base = 0; base < N; base += L) {
    const double* e = src + base;
    const double* o = e + half;
    double* z = dst + base;
    z[0] = e[0] + o[0];
    z[half] = e[0] - o[0];
    z[quarter] = e[quarter];
    z[half + quarter] = o[quarter];
    mergeBin(e, o, z, half, quarter, 1, w1.c, w1.s);
  }
  sweep<N, L, V>(
      quarter, [&](auto tag, int k) { return Twiddle<N, L, decltype(tag)>(cosine, k); },
      [&](int k, const auto& w, int base) {
        mergeBin(src + base, src + base + half, dst + base, half, quarter, k, w.c, w.s);
      });
}

// Where a merge or split reads and writes: a packed transform (neighbouring
// bins in a vector, "Down" ones reversed) or rows (one bin of every lane
// in a vector, so "Down" needs no reversal); QuarterRowsIn/Out below
// address the rows' four quarters as one packed block.
template <typename V>
struct PackedIn {
  const double* p;
  V get(int i) const { return Bins<V>::get(p + i); }
  V getDown(int i) const { return Bins<V>::getDown(p + i); }
};
template <typename V>
struct PackedOut {
  double* p;
  void put(int i, V v) const { Bins<V>::put(p + i, v); }
  void putDown(int i, V v) const { Bins<V>::putDown(p + i, v); }
};
template <int N, typename V>
struct RowBins {
  double* t;  // row 0 of a block of rows, a multiple of 2^kRowRunLog2
  V get(int i) const { return load<V>(t + rowOffset<N, V>(i)); }
  V getDown(int i) const { return get(i); }
  void put(int i, V v) const { store(t + rowOffset<N, V>(i), v); }
  void putDown(int i, V v) const { put(i, v); }
};

// Bin j (real and imaginary part) of each of the quarters A, B, C, D.
template <typename V>
struct QuarterBins {
  V ar, ai, br, bi, cr, ci, dr, di;
};

// Bin j of the quarters of a block of L (a quarter's real parts, then its
// imaginary ones from L/8), read or written through an accessor.
template <int L, typename V, typename In>
inline __attribute__((always_inline)) QuarterBins<V> getQuarters(const In& in, int j) {
  constexpr int M = L / 4, m = L / 8;
  return {in.get(j),         in.get(m + j),         in.get(M + j),         in.get(M + m + j),
          in.get(2 * M + j), in.get(2 * M + m + j), in.get(3 * M + j), in.get(3 * M + m + j)};
}

template <int L, typename V, typename Out>
inline __attribute__((always_inline)) void putQuarters(const Out& out, int j,
                                                       const QuarterBins<V>& q) {
  constexpr int M = L / 4, m = L / 8;
  out.put(j, q.ar);
  out.put(m + j, q.ai);
  out.put(M + j, q.br);
  out.put(M + m + j, q.bi);
  out.put(2 * M + j, q.cr);
  out.put(2 * M + m + j, q.ci);
  out.put(3 * M + j, q.dr);
  out.put(3 * M + m + j, q.di);
}

// Bins 0 and L/8 of two merges (h = cos of bin L/8 of pass L): bin 0 is
// all real, and so are E[L/4] and O[L/4]; the quarters' last real bins
// give E[L/8] and O[L/8]. Each group is read whole before it is written,
// so in and out may be the same rows.
template <int L, typename V, typename In, typename Out>
inline __attribute__((always_inline)) void forwardTwoLevelEnds(const In& a, const Out& z, V h) {
  constexpr int M = L / 4, m = L / 8;
  {
    const V a0 = a.get(0), b0 = a.get(M), c0 = a.get(2 * M), d0 = a.get(3 * M);
    const V e0 = a0 + b0, eq = a0 - b0;
    const V o0 = c0 + d0, oq = c0 - d0;
    z.put(0, e0 + o0);
    z.put(L / 2, e0 - o0);
    z.put(L / 4, eq);
    z.put(L / 2 + L / 4, oq);
  }
  const V er = a.get(m), ei = a.get(M + m), pr = a.get(2 * M + m), pi = a.get(3 * M + m);
  const V xr = h * pr - h * pi;
  const V xi = h * pr + h * pi;
  z.put(m, er + xr);
  z.put(L / 2 + m, ei + xi);
  z.put(L / 2 - m, er - xr);
  z.put(L - m, xi - ei);
}

// The same bins of two splits (two = 2 in every lane).
template <int L, typename V, typename In, typename Out>
inline __attribute__((always_inline)) void inverseTwoLevelEnds(const In& z, const Out& a, V h,
                                                               V two) {
  constexpr int M = L / 4, m = L / 8;
  {
    const V z0 = z.get(0), zh = z.get(L / 2), zq = z.get(L / 4), zr = z.get(L / 2 + L / 4);
    const V e0 = z0 + zh, o0 = z0 - zh;
    const V eq = two * zq, oq = two * zr;
    a.put(0, e0 + eq);
    a.put(M, e0 - eq);
    a.put(2 * M, o0 + oq);
    a.put(3 * M, o0 - oq);
  }
  const V ar = z.get(m), ai = z.get(L / 2 + m), br = z.get(L / 2 - m), bi = z.get(L - m);
  const V tr = ar - br, ti = ai + bi;
  a.put(m, two * (ar + br));
  a.put(M + m, two * (ai - bi));
  a.put(2 * M + m, two * (h * tr + h * ti));
  a.put(3 * M + m, two * (h * ti - h * tr));
}

// Two merge passes in one sweep: four packed transforms A, B, C, D of
// length L/4 become E = merge(A, B) and O = merge(C, D) of length L/2, and
// those the packed transform of length L, with exactly the operations of two
// forwardCombine passes. Bin j of the quarters yields bins j and L/4 - j of
// E and O, and those yield bins j, L/2 - j, L/4 - j and L/4 + j of the
// result, so each group of bins is closed and E, O stay in registers.
// cos and sin of bin L/4 - j are sin and cos of bin j.
template <int L, typename V, typename Out>
inline __attribute__((always_inline)) void forwardTwoLevelValues(const QuarterBins<V>& q,
                                                                 const Out& z, int j, V c2, V s2,
                                                                 V c, V s) {
  // Pass L/2: E[j], E[L/4 - j] (as f) and O[j], O[L/4 - j] (as g).
  const V tr = c2 * q.br - s2 * q.bi;
  const V ti = s2 * q.br + c2 * q.bi;
  const V er = q.ar + tr, ei = q.ai + ti, fr = q.ar - tr, fi = ti - q.ai;
  const V ur = c2 * q.dr - s2 * q.di;
  const V ui = s2 * q.dr + c2 * q.di;
  const V pr = q.cr + ur, pi = q.ci + ui, gr = q.cr - ur, gi = ui - q.ci;
  // Pass L, bin j.
  const V xr = c * pr - s * pi;
  const V xi = s * pr + c * pi;
  z.put(j, er + xr);
  z.put(L / 2 + j, ei + xi);
  z.putDown(L / 2 - j, er - xr);
  z.putDown(L - j, xi - ei);
  // Pass L, bin L/4 - j.
  const V yr = s * gr - c * gi;
  const V yi = c * gr + s * gi;
  z.putDown(L / 4 - j, fr + yr);
  z.putDown(L / 2 + L / 4 - j, fi + yi);
  z.put(L / 4 + j, fr - yr);
  z.put(L / 2 + L / 4 + j, yi - fi);
}

template <int L, typename V>
inline __attribute__((always_inline)) void forwardTwoLevelBin(const double* src, double* z, int j,
                                                              V c2, V s2, V c, V s) {
  forwardTwoLevelValues<L>(getQuarters<L, V>(PackedIn<V>{src}, j), PackedOut<V>{z}, j, c2, s2, c,
                           s);
}

template <int N, int L, typename V>
void forwardCombineTwo(const double* __restrict cosine, const double* __restrict src,
                       double* __restrict dst) {
  constexpr int m = L / 8;
  const double h = cosine[N / 8];  // cos = sin of bin L/8 of pass L
  const Twiddle<N, L / 2, double> v1(cosine, 1);
  const Twiddle<N, L, double> w1(cosine, 1);
  for (int base = 0; base < N; base += L) {
    const double* a = src + base;
    double* z = dst + base;
    forwardTwoLevelEnds<L>(PackedIn<double>{a}, PackedOut<double>{z}, h);
    forwardTwoLevelBin<L>(a, z, 1, v1.c, v1.s, w1.c, w1.s);
  }
  sweep<N, L, V>(
      m, [&](auto tag, int j) { return TwoTwiddles<N, L, decltype(tag)>(cosine, j); },
      [&](int j, const auto& w, int base) {
        forwardTwoLevelBin<L>(src + base, dst + base, j, w.half.c, w.half.s, w.full.c, w.full.s);
      });
}

// Inverse of one merge pass up to a factor 2: splits Z of length L into 2E
// and 2O.
template <typename V>
inline __attribute__((always_inline)) void splitBin(const double* z, double* e, double* o, int half,
                                                    int quarter, int k, V c, V s) {
  using B = Bins<V>;
  const SplitBins<V> b = splitValues(B::get(z + k), B::get(z + half + k), B::getDown(z + half - k),
                                     B::getDown(z + 2 * half - k), c, s);
  B::put(e + k, b.er);
  B::put(e + quarter + k, b.ei);
  B::put(o + k, b.orr);
  B::put(o + quarter + k, b.oi);
}

template <int N, int L, typename V>
void inverseSplit(const double* __restrict cosine, const double* __restrict src,
                  double* __restrict dst) {
  constexpr int half = L / 2;
  constexpr int quarter = L / 4;
  const Twiddle<N, L, double> w1(cosine, 1);
  for (int base = 0; base < N; base += L) {
    const double* z = src + base;
    double* e = dst + base;
    double* o = e + half;
    e[0] = z[0] + z[half];
    o[0] = z[0] - z[half];
    e[quarter] = 2.0 * z[quarter];
    o[quarter] = 2.0 * z[half + quarter];
    splitBin(z, e, o, half, quarter, 1, w1.c, w1.s);
  }
  sweep<N, L, V>(
      quarter, [&](auto tag, int k) { return Twiddle<N, L, decltype(tag)>(cosine, k); },
      [&](int k, const auto& w, int base) {
        splitBin(src + base, dst + base, dst + base + half, half, quarter, k, w.c, w.s);
      });
}

// Two splits in one sweep, the mirror image of forwardCombineTwo.
template <int L, typename V, typename In>
inline __attribute__((always_inline)) QuarterBins<V> inverseTwoLevelValues(const In& z, int j, V c2,
                                                                           V s2, V c, V s) {
  // Split L, bin j: E[j] and O[j].
  const V ar = z.get(j), ai = z.get(L / 2 + j);
  const V br = z.getDown(L / 2 - j), bi = z.getDown(L - j);
  const V er = ar + br, ei = ai - bi;
  const V tr = ar - br, ti = ai + bi;
  const V pr = c * tr + s * ti, pi = c * ti - s * tr;
  // Split L, bin L/4 - j: E[L/4 - j] (as f) and O[L/4 - j] (as g).
  const V qr = z.getDown(L / 4 - j), qi = z.getDown(L / 2 + L / 4 - j);
  const V rr = z.get(L / 4 + j), ri = z.get(L / 2 + L / 4 + j);
  const V fr = qr + rr, fi = qi - ri;
  const V ur = qr - rr, ui = qi + ri;
  const V gr = s * ur + c * ui, gi = s * ui - c * ur;
  // Split L/2 of E into A, B and of O into C, D, bin j.
  const V t1 = er - fr, u1 = ei + fi;
  const V t2 = pr - gr, u2 = pi + gi;
  return {er + fr,           ei - fi,           c2 * t1 + s2 * u1, c2 * u1 - s2 * t1,
          pr + gr,           pi - gi,           c2 * t2 + s2 * u2, c2 * u2 - s2 * t2};
}

template <int L, typename V>
inline __attribute__((always_inline)) void inverseTwoLevelBin(const double* z, double* dst, int j,
                                                              V c2, V s2, V c, V s) {
  putQuarters<L>(PackedOut<V>{dst}, j, inverseTwoLevelValues<L>(PackedIn<V>{z}, j, c2, s2, c, s));
}

template <int N, int L, typename V>
void inverseSplitTwo(const double* __restrict cosine, const double* __restrict src,
                     double* __restrict dst) {
  constexpr int m = L / 8;
  const double h = cosine[N / 8];
  const Twiddle<N, L / 2, double> v1(cosine, 1);
  const Twiddle<N, L, double> w1(cosine, 1);
  for (int base = 0; base < N; base += L) {
    const double* z = src + base;
    double* a = dst + base;
    inverseTwoLevelEnds<L>(PackedIn<double>{z}, PackedOut<double>{a}, h, 2.0);
    inverseTwoLevelBin<L>(z, a, 1, v1.c, v1.s, w1.c, w1.s);
  }
  sweep<N, L, V>(
      m, [&](auto tag, int j) { return TwoTwiddles<N, L, decltype(tag)>(cosine, j); },
      [&](int j, const auto& w, int base) {
        inverseTwoLevelBin<L>(src + base, dst + base, j, w.half.c, w.half.s, w.full.c, w.full.s);
      });
}

// The last three inverse passes for groups of 16-point blocks, one block
// per lane: the split of 16-point spectra, the inverse 8-point pass and the
// inverse radix-4 pass, which writes each group of four straight to its
// bit-reversed sample positions b, b + N/4, b + N/2, b + 3N/4.
template <int N, typename V>
inline __attribute__((always_inline)) void inverseSixteenGroup(const V* z,
                                                               const int* __restrict bitReverse,
                                                               int p, V h, V two,
                                                               const LaneTwiddles<N, 16, V>& w16,
                                                               double* __restrict y) {
  constexpr int S = N / 16;
  constexpr int Len = 16;
  V u[Len];
  laneSplit<N, 16, V>(z, u, u + 8, w16);
  // Inverse 8-point pass.
  V g[Len];
  for (int i = 0; i < Len; i += 8) {
    const V* v = u + i;
    V* t = g + i;
    const V tr = v[1] - v[3];
    const V ti = v[5] + v[7];
    t[0] = v[0] + v[4];
    t[4] = v[0] - v[4];
    t[2] = two * v[2];
    t[6] = two * v[6];
    t[1] = v[1] + v[3];
    t[3] = v[5] - v[7];
    t[5] = h * (tr + ti);
    t[7] = h * (ti - tr);
  }
  // Inverse radix-4 pass.
  double* out = y + bitReverse[4 * p];
  for (int t = 0; t < 4; ++t) {
    const V* v = g + 4 * t;
    double* q = out + kGroupStart[t] * S;
    const V e4 = v[0] + v[2], f4 = v[0] - v[2];
    const V r = two * v[1], m = two * v[3];
    store(q, e4 + r);
    store(q + 4 * S, f4 + m);
    store(q + 8 * S, e4 - r);
    store(q + 12 * S, f4 - m);
  }
}

// The mirror image of forwardThirtyTwo: the split of 32-point spectra in
// lane form (the operations of inverseSplit at 32), then inverseSixteen's
// passes for each lane's two 16-point blocks.
template <int N, typename V>
void inverseThirtyTwo(const double* __restrict w, const int* __restrict bitReverse,
                      const double* __restrict cosine, double* __restrict y) {
  constexpr int W = kLanes<V>;
  constexpr int L = 32, M = 16;
  const V h = splat<V>(kSqrtHalf);
  const V two = splat<V>(2.0);
  const LaneTwiddles<N, 16, V> w16(cosine);
  const LaneTwiddles<N, 32, V> w32(cosine);
  for (int q = 0; q < N / (L * W); ++q) {
    const double* in = w + L * q;
    V z[L];
    for (int i = 0; i < L; i += W) {
      for (int l = 0; l < W; ++l) z[i + l] = load<V>(in + kLaneOffset<N>[l] + i);
      transpose(z + i);
    }
    V x2[L];
    laneSplit<N, L, V>(z, x2, x2 + M, w32);
    for (int r = 0; r < 2; ++r) {
      inverseSixteenGroup<N, V>(x2 + M * r, bitReverse, 2 * q + r, h, two, w16, y);
    }
  }
}

// The mirror image of forwardSixtyFour: the splits 64 and 32 in lane form
// (the operations of inverseSplitTwo), then inverseSixteen's passes for
// each lane's four 16-point blocks.
template <int N, typename V, bool Rows = false>
void inverseSixtyFour(const double* __restrict w, const int* __restrict bitReverse,
                      const double* __restrict cosine, double* __restrict y) {
  constexpr int W = kLanes<V>;
  constexpr int L = 64, M = 16, m = 8;
  const V h = splat<V>(kSqrtHalf);
  const V two = splat<V>(2.0);
  const LaneTwiddles<N, 16, V> w16(cosine);
  const LaneTwiddles<N, 32, V> w32(cosine);
  const LaneTwiddles<N, 64, V> w64(cosine);
  const V h64 = splat<V>(cosine[N / 8]);
  for (int q = 0; q < N / (L * W); ++q) {
    // Rows are read straight from the work buffer (see forwardSixtyFour);
    // the packed layout gathers and transposes them into z first.
    V z[L];
    const double* rows = w + rowOffset<N, V>(L * q);
    auto get = [&](int i) {
      if constexpr (Rows) {
        return load<V>(rows + W * i);
      } else {
        return z[i];
      }
    };
    if constexpr (!Rows) {
      const double* in = w + L * q;
      for (int i = 0; i < L; i += W) {
        for (int l = 0; l < W; ++l) z[i + l] = load<V>(in + kLaneOffset<N>[l] + i);
        transpose(z + i);
      }
    }
    V x4[L];
    V* a = x4;
    V* b = x4 + M;
    V* cc = x4 + 2 * M;
    V* d = x4 + 3 * M;
    {
      const V e0 = get(0) + get(L / 2), o0 = get(0) - get(L / 2);
      const V eq = two * get(L / 4), oq = two * get(L / 2 + L / 4);
      a[0] = e0 + eq;
      b[0] = e0 - eq;
      cc[0] = o0 + oq;
      d[0] = o0 - oq;
      const V ar = get(m), ai = get(L / 2 + m), br = get(L / 2 - m), bi = get(L - m);
      const V tr = ar - br, ti = ai + bi;
      a[m] = two * (ar + br);
      b[m] = two * (ai - bi);
      cc[m] = two * (h64 * tr + h64 * ti);
      d[m] = two * (h64 * ti - h64 * tr);
    }
    for (int j = 1; j < m; ++j) {
      const V c2 = w32.c[j], s2 = w32.c[m - j], c = w64.c[j], s = w64.c[M - j];
      const V ar = get(j), ai = get(L / 2 + j);
      const V br = get(L / 2 - j), bi = get(L - j);
      const V er = ar + br, ei = ai - bi;
      const V tr = ar - br, ti = ai + bi;
      const V pr = c * tr + s * ti, pi = c * ti - s * tr;
      const V qr = get(L / 4 - j), qi = get(L / 2 + L / 4 - j);
      const V rr = get(L / 4 + j), ri = get(L / 2 + L / 4 + j);
      const V fr = qr + rr, fi = qi - ri;
      const V ur = qr - rr, ui = qi + ri;
      const V gr = s * ur + c * ui, gi = s * ui - c * ur;
      a[j] = er + fr;
      a[m + j] = ei - fi;
      const V t1 = er - fr, u1 = ei + fi;
      b[j] = c2 * t1 + s2 * u1;
      b[m + j] = c2 * u1 - s2 * t1;
      cc[j] = pr + gr;
      cc[m + j] = pi - gi;
      const V t2 = pr - gr, u2 = pi + gi;
      d[j] = c2 * t2 + s2 * u2;
      d[m + j] = c2 * u2 - s2 * t2;
    }
    for (int r = 0; r < 4; ++r) {
      inverseSixteenGroup<N, V>(x4 + M * r, bitReverse, 4 * q + r, h, two, w16, y);
    }
  }
}


// From 2048 points the four-wide transforms keep the four lanes' quarter
// transforms in rows, row i holding value i of every lane (value i of
// lane l at T[rowOffset(i) + l]), until the last two merges: the merges
// inside the quarters then run on whole rows, with no gathers or shuffles
// and with twiddles that are the same in every lane, and work in place on
// one buffer, so the passes touch half the memory. Only the last two
// merges, across the quarters, transpose. Every value sees the same
// operations as in the sweeps above.
template <int Log2N, typename V>
constexpr bool kRowLayout = kLanes<V> == 4 && Log2N >= 11;

// Lane l holds quarter kQuarterOfLane[l] of the N points (kLaneOffset).
constexpr int kQuarterOfLane[4] = {0, 2, 1, 3};

// The rows addressed as the packed block of N they stand for: index
// q N/4 + i is value i of quarter q.
template <int N>
constexpr int rowIndex(int i) {
  return rowOffset<N, Quad>(i % (N / 4)) + kQuarterOfLane[i / (N / 4)];
}
template <int N>
struct QuarterRowsIn {
  const double* t;
  double get(int i) const { return t[rowIndex<N>(i)]; }
};
template <int N>
struct QuarterRowsOut {
  double* t;
  void put(int i, double v) const { t[rowIndex<N>(i)] = v; }
};

// One merge pass of length L on every block of rows, in place: bins k and
// L/4 - k read and write the same eight rows, so each pair is loaded
// whole before it is stored. The same operations as mergeBin.
template <int N, int L, typename V>
void rowMerge(const double* __restrict cosine, double* __restrict t) {
  constexpr int W = kLanes<V>;
  constexpr int half = L / 2, quarter = L / 4;
  for (int base = 0; base < N / W; base += L) {
    const RowBins<N, V> z{t + rowOffset<N, V>(base)};
    {
      const V e0 = z.get(0), o0 = z.get(half);
      z.put(0, e0 + o0);
      z.put(half, e0 - o0);
    }
    for (int k = 1; k <= quarter / 2; ++k) {
      const int k2 = quarter - k;
      const V c = splat<V>(cosine[k * (N / L)]), s = splat<V>(cosine[k2 * (N / L)]);
      const V er = z.get(k), ei = z.get(quarter + k);
      const V orr = z.get(half + k), oi = z.get(half + quarter + k);
      const V er2 = z.get(k2), ei2 = z.get(quarter + k2);
      const V or2 = z.get(half + k2), oi2 = z.get(half + quarter + k2);
      const MergedBin<V> b = mergeValues(er, ei, orr, oi, c, s);
      z.put(k, b.zr);
      z.put(half + k, b.zi);
      z.put(half - k, b.mr);
      z.put(L - k, b.mi);
      if (k2 != k) {
        // Bin L/4 - k: cos and sin swap.
        const MergedBin<V> b2 = mergeValues(er2, ei2, or2, oi2, s, c);
        z.put(k2, b2.zr);
        z.put(half + k2, b2.zi);
        z.put(half - k2, b2.mr);
        z.put(L - k2, b2.mi);
      }
    }
  }
}

// The inverse: one split of length L in place, the operations of splitBin.
template <int N, int L, typename V>
void rowSplit(const double* __restrict cosine, double* __restrict t) {
  constexpr int W = kLanes<V>;
  constexpr int half = L / 2, quarter = L / 4;
  const V two = splat<V>(2.0);
  for (int base = 0; base < N / W; base += L) {
    const RowBins<N, V> z{t + rowOffset<N, V>(base)};
    {
      const V z0 = z.get(0), zh = z.get(half);
      z.put(0, z0 + zh);
      z.put(half, z0 - zh);
      z.put(quarter, two * z.get(quarter));
      z.put(half + quarter, two * z.get(half + quarter));
    }
    for (int k = 1; k <= quarter / 2; ++k) {
      const int k2 = quarter - k;
      const V c = splat<V>(cosine[k * (N / L)]), s = splat<V>(cosine[k2 * (N / L)]);
      const V ar = z.get(k), ai = z.get(half + k);
      const V br = z.get(half - k), bi = z.get(L - k);
      const V ar2 = z.get(k2), ai2 = z.get(half + k2);
      const V br2 = z.get(half - k2), bi2 = z.get(L - k2);
      const SplitBins<V> b = splitValues(ar, ai, br, bi, c, s);
      z.put(k, b.er);
      z.put(quarter + k, b.ei);
      z.put(half + k, b.orr);
      z.put(half + quarter + k, b.oi);
      if (k2 != k) {
        // Bin L/4 - k: cos and sin swap.
        const SplitBins<V> b2 = splitValues(ar2, ai2, br2, bi2, s, c);
        z.put(k2, b2.er);
        z.put(quarter + k2, b2.ei);
        z.put(half + k2, b2.orr);
        z.put(half + quarter + k2, b2.oi);
      }
    }
  }
}


// Two merges in one pass over the rows, in place (forwardCombineTwo's
// operations): bins j and L/8 - j read and write the same sixteen rows.
template <int N, int L, typename V>
void rowMergeTwo(const double* __restrict cosine, double* __restrict t) {
  constexpr int W = kLanes<V>;
  constexpr int m = L / 8;
  const V h = splat<V>(cosine[N / 8]);
  for (int base = 0; base < N / W; base += L) {
    const RowBins<N, V> z{t + rowOffset<N, V>(base)};
    forwardTwoLevelEnds<L>(z, z, h);
    for (int j = 1; j <= m / 2; ++j) {
      const int j2 = m - j;
      const QuarterBins<V> q1 = getQuarters<L, V>(z, j);
      const QuarterBins<V> q2 = getQuarters<L, V>(z, j2);
      const TwoTwiddles<N, L, double> w1(cosine, j);
      forwardTwoLevelValues<L>(q1, z, j, splat<V>(w1.half.c), splat<V>(w1.half.s),
                               splat<V>(w1.full.c), splat<V>(w1.full.s));
      if (j2 != j) {
        const TwoTwiddles<N, L, double> w2(cosine, j2);
        forwardTwoLevelValues<L>(q2, z, j2, splat<V>(w2.half.c), splat<V>(w2.half.s),
                                 splat<V>(w2.full.c), splat<V>(w2.full.s));
      }
    }
  }
}

// Two splits in one pass over the rows, in place (inverseSplitTwo's
// operations).
template <int N, int L, typename V>
void rowSplitTwo(const double* __restrict cosine, double* __restrict t) {
  constexpr int W = kLanes<V>;
  constexpr int m = L / 8;
  const V h = splat<V>(cosine[N / 8]);
  const V two = splat<V>(2.0);
  for (int base = 0; base < N / W; base += L) {
    const RowBins<N, V> z{t + rowOffset<N, V>(base)};
    inverseTwoLevelEnds<L>(z, z, h, two);
    for (int j = 1; j <= m / 2; ++j) {
      const int j2 = m - j;
      const TwoTwiddles<N, L, double> w1(cosine, j);
      const TwoTwiddles<N, L, double> w2(cosine, j2);
      const QuarterBins<V> q1 =
          inverseTwoLevelValues<L>(z, j, splat<V>(w1.half.c), splat<V>(w1.half.s),
                                   splat<V>(w1.full.c), splat<V>(w1.full.s));
      const QuarterBins<V> q2 =
          inverseTwoLevelValues<L>(z, j2, splat<V>(w2.half.c), splat<V>(w2.half.s),
                                   splat<V>(w2.full.c), splat<V>(w2.full.s));
      putQuarters<L>(z, j, q1);
      if (j2 != j) putQuarters<L>(z, j2, q2);
    }
  }
}

// The merges L, 2L, ... up to the lanes' length, two per pass where they pair.
template <int N, int L, typename V>
void rowMergesFrom(const double* cosine, double* t) {
  if constexpr (2 * L <= N / kLanes<V>) {
    rowMergeTwo<N, 2 * L, V>(cosine, t);
    rowMergesFrom<N, 4 * L, V>(cosine, t);
  } else if constexpr (L <= N / kLanes<V>) {
    rowMerge<N, L, V>(cosine, t);
  }
}

// The splits L, L/2, ... down to 128, two per pass where they pair.
template <int N, int L, typename V>
void rowSplitsDownTo(const double* cosine, double* t) {
  if constexpr (L / 2 >= 128) {
    rowSplitTwo<N, L, V>(cosine, t);
    rowSplitsDownTo<N, L / 4, V>(cosine, t);
  } else if constexpr (L >= 128) {
    rowSplit<N, L, V>(cosine, t);
  }
}

// The twiddles of bins j .. j + 3 of the passes N/2 and N (TwoTwiddles at
// L = N) from whole loads of the cosine table: pass N's cosines are
// consecutive entries and its sines the entries below N/4 - j, reversed;
// pass N/2 takes every second entry.
struct LastTwiddles {
  Quad c2, s2, c, s;
};

// j a multiple of four, 4 <= j <= N/8 - 4.
template <int N>
inline __attribute__((always_inline)) LastTwiddles lastTwiddles(const double* cosine, int j) {
  const Quad lo = load<Quad>(cosine + 2 * j), hi = load<Quad>(cosine + 2 * j + 4);
  const double* below = cosine + N / 4 - 2 * j - 6;
  return {__builtin_shufflevector(lo, hi, 0, 2, 4, 6),
          __builtin_shufflevector(load<Quad>(below), load<Quad>(below + 4), 6, 4, 2, 0),
          load<Quad>(cosine + j), reversed(load<Quad>(cosine + N / 4 - j - 3))};
}

// The last two merges (forwardCombineTwo at N) reading the quarters from
// the rows: four rows transposed give bins j .. j + 3 of all four.
template <int N>
void forwardFromRows(const double* __restrict cosine, const double* __restrict t,
                     double* __restrict z) {
  using V = Quad;
  constexpr int L = N, m = L / 8;
  const QuarterRowsIn<N> in{t};
  const PackedOut<double> out{z};
  forwardTwoLevelEnds<L>(in, out, cosine[N / 8]);
  for (int j = 1; j < 4; ++j) {
    const TwoTwiddles<N, L, double> w(cosine, j);
    forwardTwoLevelValues<L>(getQuarters<L, double>(in, j), out, j, w.half.c, w.half.s, w.full.c,
                             w.full.s);
  }
  for (int j = 4; j < m; j += 4) {
    V re[4], im[4];
    for (int r = 0; r < 4; ++r) {
      re[r] = load<V>(t + rowOffset<N, V>(j + r));
      im[r] = load<V>(t + rowOffset<N, V>(m + j + r));
    }
    transpose(re);
    transpose(im);
    // Lanes 0, 1, 2, 3 are the quarters A, C, B, D.
    const QuarterBins<V> q{re[0], im[0], re[2], im[2], re[1], im[1], re[3], im[3]};
    const LastTwiddles w = lastTwiddles<N>(cosine, j);
    forwardTwoLevelValues<L>(q, PackedOut<V>{z}, j, w.c2, w.s2, w.c, w.s);
  }
}

// The first two splits (inverseSplitTwo at N) writing the quarters to rows.
template <int N>
void inverseToRows(const double* __restrict cosine, const double* __restrict z,
                   double* __restrict t) {
  using V = Quad;
  constexpr int L = N, m = L / 8;
  const PackedIn<double> in{z};
  const QuarterRowsOut<N> out{t};
  inverseTwoLevelEnds<L>(in, out, cosine[N / 8], 2.0);
  for (int j = 1; j < 4; ++j) {
    const TwoTwiddles<N, L, double> w(cosine, j);
    putQuarters<L>(out, j,
                   inverseTwoLevelValues<L>(in, j, w.half.c, w.half.s, w.full.c, w.full.s));
  }
  for (int j = 4; j < m; j += 4) {
    const LastTwiddles w = lastTwiddles<N>(cosine, j);
    const QuarterBins<V> q = inverseTwoLevelValues<L>(PackedIn<V>{z}, j, w.c2, w.s2, w.c, w.s);
    V re[4] = {q.ar, q.cr, q.br, q.dr};
    V im[4] = {q.ai, q.ci, q.bi, q.di};
    transpose(re);
    transpose(im);
    for (int r = 0; r < 4; ++r) {
      store(t + rowOffset<N, V>(j + r), re[r]);
      store(t + rowOffset<N, V>(m + j + r), im[r]);
    }
  }
}

// The lane sweep leaves 32- or 64-point spectra, whichever makes the merge
// passes after it pair up exactly; they go two per sweep. (An odd one out
// would go alone first, where its blocks are short and its twiddles stay
// in registers.) Sweep `step` leaves spectra of length 2^producedLog2.
constexpr int laneLog2(int log2n) { return (log2n - 5) % 2 == 0 ? 5 : 6; }
constexpr int mergePasses(int log2n) { return log2n - laneLog2(log2n); }
constexpr int sweepsAfterLanes(int log2n) { return (mergePasses(log2n) + 1) / 2; }
constexpr bool singleFirst(int log2n) { return mergePasses(log2n) % 2 == 1; }
constexpr int producedLog2(int log2n, int step) {
  return singleFirst(log2n) ? laneLog2(log2n) + 1 + 2 * step : laneLog2(log2n) + 2 + 2 * step;
}
constexpr bool single(int log2n, int step) { return singleFirst(log2n) && step == 0; }

template <int N, int Log2N, int Step, typename V>
void forwardSweep(const double* cosine, const double* src, double* dst) {
  constexpr int l = 1 << producedLog2(Log2N, Step);
  if constexpr (single(Log2N, Step)) {
    forwardCombine<N, l, V>(cosine, src, dst);
  } else {
    forwardCombineTwo<N, l, V>(cosine, src, dst);
  }
}

template <int N, int Log2N, int Step, typename V>
void inverseSweep(const double* cosine, const double* src, double* dst) {
  constexpr int l = 1 << producedLog2(Log2N, Step);
  if constexpr (single(Log2N, Step)) {
    inverseSplit<N, l, V>(cosine, src, dst);
  } else {
    inverseSplitTwo<N, l, V>(cosine, src, dst);
  }
}

template <int N, int Log2N, typename V, int... Step>
void forwardSweeps(const double* cosine, double*& src, double*& dst,
                   std::integer_sequence<int, Step...>) {
  ((forwardSweep<N, Log2N, Step, V>(cosine, src, dst), std::swap(src, dst)), ...);
}

template <int N, int Log2N, typename V, int... Step>
void inverseSweeps(const double* cosine, const double*& src, double*& dst, double*& spare,
                   std::integer_sequence<int, Step...>) {
  constexpr int last = sizeof...(Step) - 1;
  ((inverseSweep<N, Log2N, last - Step, V>(cosine, src, dst), src = dst, std::swap(dst, spare)),
   ...);
}

// The first sweep's destination is chosen so that the ping-pong between
// work buffer and output ends in the output.
template <int Log2N, typename V>
void forwardTransform(const double* input, double* output, double* work, const int* bitReverse,
                      const double* cosine) {
  constexpr int n = 1 << Log2N;
  if constexpr (kRowLayout<Log2N, V>) {
    forwardSixtyFour<n, V, true>(input, bitReverse, cosine, work);
    rowMergesFrom<n, 128, V>(cosine, work);
    forwardFromRows<n>(cosine, work, output);
    return;
  }
  constexpr int sweeps = 1 + sweepsAfterLanes(Log2N);
  double* dst = (sweeps % 2 == 1) ? output : work;
  double* src = (sweeps % 2 == 1) ? work : output;
  if constexpr (laneLog2(Log2N) == 6) {
    forwardSixtyFour<n, V>(input, bitReverse, cosine, dst);
  } else {
    forwardThirtyTwo<n, V>(input, bitReverse, cosine, dst);
  }
  std::swap(src, dst);
  forwardSweeps<n, Log2N, V>(cosine, src, dst,
                             std::make_integer_sequence<int, sweepsAfterLanes(Log2N)>{});
}

template <int Log2N, typename V>
void inverseTransform(const double* spectrum, double* output, double* work, const int* bitReverse,
                      const double* cosine) {
  constexpr int n = 1 << Log2N;
  if constexpr (kRowLayout<Log2N, V>) {
    inverseToRows<n>(cosine, spectrum, work);
    rowSplitsDownTo<n, n / 4, V>(cosine, work);
    inverseSixtyFour<n, V, true>(work, bitReverse, cosine, output);
    return;
  }
  constexpr int sweeps = 1 + sweepsAfterLanes(Log2N);
  // The first split reads the caller's spectrum and never writes it.
  double* dst = (sweeps % 2 == 1) ? output : work;
  double* spare = (sweeps % 2 == 1) ? work : output;
  const double* src = spectrum;
  inverseSweeps<n, Log2N, V>(cosine, src, dst, spare,
                             std::make_integer_sequence<int, sweepsAfterLanes(Log2N)>{});
  if constexpr (laneLog2(Log2N) == 6) {
    inverseSixtyFour<n, V>(src, bitReverse, cosine, dst);
  } else {
    inverseThirtyTwo<n, V>(src, bitReverse, cosine, dst);
  }
}

}  // namespace
