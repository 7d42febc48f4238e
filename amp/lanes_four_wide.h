// Lanes<LaneQuad>: four doubles as the lanes of one 256-bit AVX register,
// with the helpers of amp/lanes.h, and the joins of two LanePairs into one
// LaneQuad and back.
//
// For files built for AVX only: include it inside their AVX region (the
// vector needs the 256-bit registers). Internal linkage, as amp/lanes.h.
#pragma once

#include <immintrin.h>

#include "amp/lanes.h"

namespace {

using LaneQuad = double __attribute__((vector_size(32)));
using LaneQuadMask = long long __attribute__((vector_size(32)));

template <>
struct Lanes<LaneQuad> {
  static constexpr int kCount = 4;
  using Mask = LaneQuadMask;
  using FloatQuad = float __attribute__((vector_size(16)));

  static LaneQuad splat(double s) { return LaneQuad{s, s, s, s}; }
  static double get(LaneQuad v, int i) { return v[i]; }
  static void set(LaneQuad& v, int i, double s) { v[i] = s; }
  static bool lane(Mask m, int i) { return m[i] != 0; }
  static bool any(Mask m) { return _mm256_movemask_pd((__m256d)m) != 0; }
  static bool all(Mask m) { return _mm256_movemask_pd((__m256d)m) == 15; }

  static Mask lt(LaneQuad a, LaneQuad b) { return (Mask)(a < b); }
  static Mask ge(LaneQuad a, LaneQuad b) { return (Mask)(a >= b); }
  static Mask isNan(LaneQuad a) { return (Mask)(a != a); }
  static Mask finite(LaneQuad a) { return (Mask)((a - a) == LaneQuad{0.0, 0.0, 0.0, 0.0}); }
  static Mask both(Mask a, Mask b) { return a & b; }
  static Mask either(Mask a, Mask b) { return a | b; }
  static Mask negate(Mask a) { return ~a; }
  static LaneQuad select(Mask m, LaneQuad a, LaneQuad b) {
    return (LaneQuad)_mm256_blendv_pd((__m256d)b, (__m256d)a, (__m256d)m);
  }

  // Correctly rounded per lane, as std::sqrt.
  static LaneQuad sqrt(LaneQuad x) { return (LaneQuad)_mm256_sqrt_pd((__m256d)x); }
  static LaneQuad toFloat(LaneQuad x) {
    return __builtin_convertvector(__builtin_convertvector(x, FloatQuad), LaneQuad);
  }
};

inline LaneQuad joinLanes(LanePair low, LanePair high) { return __builtin_shufflevector(low, high, 0, 1, 2, 3); }
inline LanePair lowLanes(LaneQuad q) { return __builtin_shufflevector(q, q, 0, 1); }
inline LanePair highLanes(LaneQuad q) { return __builtin_shufflevector(q, q, 2, 3); }

}  // namespace
