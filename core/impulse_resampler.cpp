#include "core/impulse_resampler.h"

#include <cmath>
#include <new>

namespace {

// Samples outside the input count as silence for the end tangents.
double at(const double* y, int n, int i) { return (i < 0 || i >= n) ? 0.0 : y[i]; }

bool usableRate(double r) { return std::isfinite(r) && r > 0.0; }

}  // namespace

std::vector<double> resampleImpulse(const double* y, int n, double targetRate,
                                    double sourceRate, int maxLength) {
  std::vector<double> out;
  if (y == nullptr || n < 2 || !usableRate(targetRate) || !usableRate(sourceRate)) return out;
  const double exactLength = std::ceil(targetRate * (double(n - 1) / sourceRate));
  if (!(exactLength >= 2.0) || maxLength < 2) return out;
  // j samples in principle; only the first count are computed and kept.
  const bool limited = exactLength > double(maxLength);
  const int j = limited ? maxLength : int(exactLength);
  const int count = j;

  try {
    // The grids are built by repeated addition (not k / rate), which fixes
    // the rounding of every interpolation position.
    std::vector<double> tIn(static_cast<std::size_t>(n));
    std::vector<double> tOut(static_cast<std::size_t>(count));
    const double inStep = 1.0 / sourceRate;
    const double outStep = 1.0 / targetRate;
    tIn[0] = 0.0;
    for (int i = 1; i < n; ++i) tIn[i] = tIn[i - 1] + inStep;
    tOut[0] = 0.0;
    for (int k = 1; k < count; ++k) tOut[k] = tOut[k - 1] + outStep;

    out.assign(std::size_t(count), 0.0);
    out[0] = y[0];
    out[1] = y[0] + (tOut[1] - tOut[0]) * (y[1] - y[0]) / (tIn[1] - tIn[0]);
    // The last sample continues the last input slope for one output step;
    // when the output is cut short its last sample is an ordinary one.
    const int interiorEnd = limited ? count - 1 : count - 2;
    if (!limited) {
      out[count - 1] = y[n - 1] + (tOut[count - 1] - tOut[count - 2]) * (y[n - 1] - y[n - 2]) /
                                      (tIn[n - 1] - tIn[n - 2]);
    }
    for (int k = 2; k <= interiorEnd; ++k) {
      const double t = tOut[k];
      // The last interval that holds t; the grids make one exist, the
      // fallback only keeps indices in range.
      int m = n - 2;
      for (int i = 0; i <= n - 2; ++i) {
        if (tIn[i] <= t && t <= tIn[i + 1]) m = i;
      }
      const double w = (t - tIn[m]) / (tIn[m + 1] - tIn[m]);
      const double y0 = y[m];
      const double y1 = y[m + 1];
      const double m0 = (y1 - at(y, n, m - 1)) / 2.0;
      const double m1 = (at(y, n, m + 2) - y0) / 2.0;
      const double c2 = 3.0 * (y1 - y0) - 2.0 * m0 - m1;
      const double c3 = 2.0 * (y0 - y1) + m0 + m1;
      out[k] = y0 + w * (m0 + w * (c2 + w * c3));
    }
  } catch (const std::bad_alloc&) {
    out.clear();
  }
  return out;
}
