#include "core/peak_normalize.h"

#include <cmath>
#include <cstring>

void normalizeSpectrumPeak(const double* p, double* q, double epsilon, int fftSize,
                           double* magnitudes, double* ratios) {
  const int h = fftSize / 2;
  const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(fftSize);
  std::memset(q, 0, bytes);
  std::memset(magnitudes, 0, bytes);
  std::memset(ratios, 0, bytes);

  // Each bin is kept as magnitude and imaginary/real ratio; DC and Nyquist
  // are purely real.
  magnitudes[0] = std::fabs(p[0]);
  magnitudes[h] = std::fabs(p[h]);
  double peak = magnitudes[0];
  if (magnitudes[h] > peak) peak = magnitudes[h];
  for (int k = 1; k < h; ++k) {
    magnitudes[k] = std::sqrt(p[k] * p[k] + p[h + k] * p[h + k]);
    ratios[k] = p[h + k] / (p[k] + epsilon);
    if (magnitudes[k] > peak) peak = magnitudes[k];
  }

  // Rebuild each bin from its scaled magnitude and its ratio.
  for (int k = 0; k <= h; ++k) {
    magnitudes[k] = magnitudes[k] / (peak + epsilon);
    double re = std::sqrt(magnitudes[k] * magnitudes[k] / (ratios[k] * ratios[k] + 1.0 + epsilon));
    if (p[k] < 0.0) re = -re;
    q[k] = re;
    if (k > 0 && k < h) q[h + k] = ratios[k] * re;
  }
}
