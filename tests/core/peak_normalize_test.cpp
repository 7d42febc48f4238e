/*
 * Feeds packed spectra to normalizeSpectrumPeak and checks that each output value equals the input
 * divided by the largest bin magnitude. Random spectra cover both transform lengths with both
 * guard values, and fixed ones cover a peak in a purely real bin and an all-zero input.
 */
#include "core/peak_normalize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/impulse_preparation.h"

namespace {

struct NormalizeCase {
  int fftSize;
  double epsilon;
};

class NormalizeSpectrum : public ::testing::TestWithParam<NormalizeCase> {};

// Largest bin magnitude over bins 0..N/2 of a packed spectrum.
double peakMagnitude(const std::vector<double>& p) {
  const std::size_t h = p.size() / 2;
  double peak = std::max(std::fabs(p[0]), std::fabs(p[h]));
  for (std::size_t k = 1; k < h; ++k) peak = std::max(peak, std::hypot(p[k], p[h + k]));
  return peak;
}

TEST_P(NormalizeSpectrum, EqualsSpectrumOverPeak) {
  const NormalizeCase& c = GetParam();
  const int n = c.fftSize;
  const std::size_t h = static_cast<std::size_t>(n / 2);
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> dist(-300.0, 300.0);
  std::vector<double> p(static_cast<std::size_t>(n));
  for (double& v : p) v = dist(rng);
  // Bins with a zero or tiny real part, and with a zero imaginary part.
  p[5] = 0.0;
  p[6] = 1e-30;
  p[h + 7] = 0.0;
  p[9] = -250.0;
  const std::vector<double> original = p;

  // Prefilled with a nonzero value so that an output entry left unwritten fails the comparison.
  std::vector<double> q(p.size(), 9.0), mags(p.size(), 9.0), ratios(p.size(), 9.0);
  normalizeSpectrumPeak(p.data(), q.data(), c.epsilon, n, mags.data(), ratios.data());

  // The input must come through unchanged, as the expected values below are computed from p after
  // the call.
  EXPECT_EQ(p, original);
  const double peak = peakMagnitude(p);
  // The same tolerance applies to every epsilon, so the guard may not shift a result by more than
  // 1e-12.
  for (std::size_t i = 0; i < p.size(); ++i) {
    ASSERT_NEAR(q[i], p[i] / peak, 1e-12) << "index " << i;
  }
  EXPECT_NEAR(peakMagnitude(q), 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(SizesAndGuards, NormalizeSpectrum,
                         ::testing::Values(NormalizeCase{2048, kTumbraNormalizeGuard},
                                           NormalizeCase{4096, kTumbraNormalizeGuard},
                                           NormalizeCase{2048, kGorvaneNormalizeGuard},
                                           NormalizeCase{4096, kGorvaneNormalizeGuard}));

// With n = 2048, index 1024 is the Nyquist bin. Dividing by the magnitude 40 keeps the sign, so
// -40 becomes -1 and the 2 in bin 3 becomes 0.05.
TEST(NormalizeSpectrumPeak, PeakAtDcOrNyquistEndsAtOne) {
  const int n = 2048;
  for (std::size_t peakIndex : {std::size_t(0), std::size_t(1024)}) {
    std::vector<double> p(n, 0.0);
    p[3] = 2.0;
    p[1024 + 3] = -1.0;
    p[peakIndex] = -40.0;
    std::vector<double> q(n), mags(n), ratios(n);
    normalizeSpectrumPeak(p.data(), q.data(), kTumbraNormalizeGuard, n, mags.data(), ratios.data());
    EXPECT_NEAR(q[peakIndex], -1.0, 1e-15);
    EXPECT_NEAR(q[3], 2.0 / 40.0, 1e-15);
    EXPECT_NEAR(q[1024 + 3], -1.0 / 40.0, 1e-15);
  }
}

// A zero peak must not turn into 0 / 0: a NaN would fail the equality check, as would a leftover
// 5.0.
TEST(NormalizeSpectrumPeak, ZeroSpectrumStaysZero) {
  for (int n : {2048, 4096}) {
    std::vector<double> p(static_cast<std::size_t>(n), 0.0);
    std::vector<double> q(p.size(), 5.0), mags(p.size(), 5.0), ratios(p.size(), 5.0);
    normalizeSpectrumPeak(p.data(), q.data(), kTumbraNormalizeGuard, n, mags.data(), ratios.data());
    for (double v : q) ASSERT_EQ(v, 0.0);
  }
}

}  // namespace
