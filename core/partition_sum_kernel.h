// The sum of the partitioned block step, written once over a vector type
// of two or four doubles and compiled into each width's translation unit
// (partitioned_convolution.cpp, partitioned_convolution_avx.cpp). Each bin
// is summed over the partitions in the same order with the same operations
// whatever the width, so both widths give the same results bit for bit.
// Internal: include only from those two files.
#pragma once

#include "core/double_vectors.h"

namespace {

// out = sum over k < count of x[k] · h[k] (packed spectra of size doubles,
// the partitions h[k] at h + k·size). Per bin the partitions are summed in
// ascending k with the sum kept in registers.
template <typename V>
void partitionSum(const double* const* x, const double* h, int count, int size, double* out) {
  constexpr int W = kLanes<V>;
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
      const V xr = load<V>(xk + b), xi = load<V>(xk + m + b);
      const V hr = load<V>(hk + b), hi = load<V>(hk + m + b);
      re += xr * hr - xi * hi;
      im += xi * hr + xr * hi;
    }
    store(out + b, re);
    store(out + m + b, im);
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
