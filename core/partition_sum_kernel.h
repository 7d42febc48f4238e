// The sum of the partitioned block step, written once over a vector type
// of two or four doubles and compiled into each width's translation unit
// (partitioned_convolution.cpp, partitioned_convolution_avx.cpp). Each bin
// is summed over the partitions in the same order with the same operations
// whatever the width, so both widths give the same results bit for bit.
// Internal: include only from those two files.
#pragma once

#include <cstring>

namespace {

template <typename V>
constexpr int kSumLanes = sizeof(V) / sizeof(double);

template <typename V>
inline V loadLanes(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V>
inline void storeLanes(double* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// out = sum over k < count of x[k] · h[k] (packed spectra of size doubles,
// the partitions h[k] at h + k·size). Per bin the partitions are summed in
// ascending k with the sum kept in registers.
template <typename V>
void partitionSum(const double* const* x, const double* h, int count, int size, double* out) {
  constexpr int W = kSumLanes<V>;
  const int m = size / 2;
  double dc = 0.0, nyquist = 0.0;
  for (int k = 0; k < count; ++k) {
    const double* hk = h + static_cast<long>(k) * size;
    dc += x[k][0] * hk[0];
    nyquist += x[k][m] * hk[m];
  }
  out[0] = dc;
  out[m] = nyquist;
  int b = 1;
  for (; b + W <= m; b += W) {
    V re = {}, im = {};
    for (int k = 0; k < count; ++k) {
      const double* xk = x[k];
      const double* hk = h + static_cast<long>(k) * size;
      const V xr = loadLanes<V>(xk + b), xi = loadLanes<V>(xk + m + b);
      const V hr = loadLanes<V>(hk + b), hi = loadLanes<V>(hk + m + b);
      re += xr * hr - xi * hi;
      im += xi * hr + xr * hi;
    }
    storeLanes(out + b, re);
    storeLanes(out + m + b, im);
  }
  for (; b < m; ++b) {
    double re = 0.0, im = 0.0;
    for (int k = 0; k < count; ++k) {
      const double* xk = x[k];
      const double* hk = h + static_cast<long>(k) * size;
      re += xk[b] * hk[b] - xk[m + b] * hk[m + b];
      im += xk[m + b] * hk[b] + xk[b] * hk[m + b];
    }
    out[b] = re;
    out[m + b] = im;
  }
}

}  // namespace
