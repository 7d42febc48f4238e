// Limits for values that reach the cabinets from a program record (a host
// project may hold a damaged or hostile one) or from a WAV file.
#pragma once

#include <algorithm>
#include <cmath>

// A prepared spectrum's strongest bin has magnitude 1, so no element lies
// beyond 1; the margin allows for the normalisation's rounding.
inline constexpr double kPreparedSpectrumBound = 1.0 + 1e-9;

// A stored impulse rate that is not a positive number counts as the host
// rate: nothing is resampled.
inline bool usableImpulseRate(float rate) { return std::isfinite(rate) && rate > 0.0f; }

// A spectrum made safe to play: non-finite elements become 0, and one with
// an element beyond a prepared spectrum's bound is scaled into it. A
// prepared spectrum passes unchanged, bit for bit.
inline void limitPreparedSpectrum(double* s, int n) {
  double largest = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(s[i])) s[i] = 0.0;
    largest = std::max(largest, std::fabs(s[i]));
  }
  if (largest > kPreparedSpectrumBound) {
    for (int i = 0; i < n; ++i) s[i] /= largest;
  }
}
