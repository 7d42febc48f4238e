// Two or four doubles as one value, for the kernels written once over both
// widths and compiled into a baseline and an AVX translation unit. GCC and
// Clang lower these to SSE2, AVX (or NEON) registers where the unit is built
// for them and to plain scalar code elsewhere, so the kernels need no
// per-platform intrinsics. Loads and stores may be unaligned: memcpy
// compiles to single vector moves.
//
// Internal linkage (an unnamed namespace): each unit keeps its own copy,
// compiled for its own instruction set. An AVX unit reaches this header
// inside its AVX region and includes <cstring> before the region.
#pragma once

#include <cstring>

namespace {

using Pair = double __attribute__((vector_size(16)));
using Quad = double __attribute__((vector_size(32)));

// Doubles in V (1 for double itself).
template <typename V>
constexpr int kLanes = sizeof(V) / sizeof(double);

template <typename V>
inline V load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V>
inline void store(double* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace
