// Lane types for running independent channels of one block side by side:
// `double` (one channel) or `LanePair` (two channels as the lanes of one
// SSE2 register). Every helper does per lane exactly the scalar operation
// it stands for, so a block written once over Lanes<V> gives the same bits
// in each lane as the scalar block on that channel. Branches of the scalar
// blocks become lane selects (both sides computed, one kept), or a branch
// where all lanes agree, which keeps the side not taken off the
// dependency chain.
//
// No fused multiply-add: the project builds for baseline x86-64 (no FMA
// instructions to contract into) and GCC and Clang contract only into
// those, so each * and + rounds on its own as in the scalar code.
//
// The lane types and blocks have internal linkage (an unnamed namespace):
// each file that includes them keeps its own copy, compiled for its own
// instruction set, so a file built for AVX cannot lend its copy to
// baseline code.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using LanePair = double __attribute__((vector_size(16)));
using LanePairMask = long long __attribute__((vector_size(16)));

template <typename V>
struct Lanes;

template <>
struct Lanes<double> {
  static constexpr int kCount = 1;
  using Mask = bool;

  static double splat(double s) { return s; }
  static double get(double v, int) { return v; }
  static void set(double& v, int, double s) { v = s; }
  static bool lane(Mask m, int) { return m; }
  static bool any(Mask m) { return m; }
  static bool all(Mask m) { return m; }

  static Mask lt(double a, double b) { return a < b; }
  static Mask ge(double a, double b) { return a >= b; }
  static Mask isNan(double a) { return std::isnan(a); }
  static Mask finite(double a) { return std::isfinite(a); }
  static Mask both(Mask a, Mask b) { return a && b; }
  static Mask either(Mask a, Mask b) { return a || b; }
  static Mask negate(Mask a) { return !a; }
  static double select(Mask m, double a, double b) { return m ? a : b; }

  static double sqrt(double x) { return std::sqrt(x); }
  // The value rounded to single precision (and widened back).
  static double toFloat(double x) { return static_cast<float>(x); }
};

template <>
struct Lanes<LanePair> {
  static constexpr int kCount = 2;
  using Mask = LanePairMask;
  using FloatPair = float __attribute__((vector_size(8)));

  static LanePair splat(double s) { return LanePair{s, s}; }
  static double get(LanePair v, int i) { return v[i]; }
  static void set(LanePair& v, int i, double s) { v[i] = s; }
  static bool lane(Mask m, int i) { return m[i] != 0; }
#if defined(__SSE2__)
  static bool any(Mask m) { return _mm_movemask_pd((__m128d)m) != 0; }
  static bool all(Mask m) { return _mm_movemask_pd((__m128d)m) == 3; }
#else
  static bool any(Mask m) { return (m[0] | m[1]) != 0; }
  static bool all(Mask m) { return (m[0] & m[1]) != 0; }
#endif

#if defined(__SSE2__)
  // The masks through the SSE2 operations: GCC 12 takes the generic
  // vector forms for lane booleans and moves each lane through a general
  // register (a compare, a conditional move) instead of and/andnot/or.
  static __m128d pd(LanePair a) { return (__m128d)a; }
  static __m128d pd(Mask a) { return (__m128d)a; }
  static Mask lt(LanePair a, LanePair b) { return (Mask)_mm_cmplt_pd(pd(a), pd(b)); }
  static Mask ge(LanePair a, LanePair b) { return (Mask)_mm_cmpge_pd(pd(a), pd(b)); }
  static Mask isNan(LanePair a) { return (Mask)_mm_cmpunord_pd(pd(a), pd(a)); }
  // x - x is 0 for every finite x, NaN for infinities and NaN.
  static Mask finite(LanePair a) { return (Mask)_mm_cmpeq_pd(_mm_sub_pd(pd(a), pd(a)), _mm_setzero_pd()); }
  static Mask both(Mask a, Mask b) { return (Mask)_mm_and_pd(pd(a), pd(b)); }
  static Mask either(Mask a, Mask b) { return (Mask)_mm_or_pd(pd(a), pd(b)); }
  static Mask negate(Mask a) { return (Mask)_mm_xor_pd(pd(a), _mm_castsi128_pd(_mm_set1_epi32(-1))); }
  static LanePair select(Mask m, LanePair a, LanePair b) {
    return (LanePair)_mm_or_pd(_mm_and_pd(pd(m), pd(a)), _mm_andnot_pd(pd(m), pd(b)));
  }
#else
  static Mask lt(LanePair a, LanePair b) { return (Mask)(a < b); }
  static Mask ge(LanePair a, LanePair b) { return (Mask)(a >= b); }
  static Mask isNan(LanePair a) { return (Mask)(a != a); }
  // x - x is 0 for every finite x, NaN for infinities and NaN.
  static Mask finite(LanePair a) { return (Mask)((a - a) == LanePair{0.0, 0.0}); }
  static Mask both(Mask a, Mask b) { return a & b; }
  static Mask either(Mask a, Mask b) { return a | b; }
  static Mask negate(Mask a) { return ~a; }
  static LanePair select(Mask m, LanePair a, LanePair b) {
    return (LanePair)(((Mask)a & m) | ((Mask)b & ~m));
  }
#endif

  // Correctly rounded per lane, as std::sqrt.
  static LanePair sqrt(LanePair x) {
#if defined(__SSE2__)
    return (LanePair)_mm_sqrt_pd((__m128d)x);
#else
    return LanePair{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
  }
  static LanePair toFloat(LanePair x) {
    return __builtin_convertvector(__builtin_convertvector(x, FloatPair), LanePair);
  }
};

}  // namespace
