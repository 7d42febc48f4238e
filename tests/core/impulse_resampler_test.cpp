#include "core/impulse_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<double> randomImpulse(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> y(static_cast<std::size_t>(n));
  for (double& v : y) v = dist(rng);
  return y;
}

// Independent reference for an interior output sample: Hermite basis form
// of the Catmull-Rom segment, position k / target, interval found by
// floor(). Samples outside the input count as 0.
double hermiteReference(const std::vector<double>& y, double position) {
  const int n = static_cast<int>(y.size());
  int m = static_cast<int>(std::floor(position));
  if (m > n - 2) m = n - 2;
  const double w = position - m;
  auto at = [&](int i) { return (i < 0 || i >= n) ? 0.0 : y[static_cast<std::size_t>(i)]; };
  const double t0 = (at(m + 1) - at(m - 1)) / 2.0;
  const double t1 = (at(m + 2) - at(m)) / 2.0;
  const double w2 = w * w, w3 = w2 * w;
  return (2 * w3 - 3 * w2 + 1) * at(m) + (w3 - 2 * w2 + w) * t0 + (-2 * w3 + 3 * w2) * at(m + 1) +
         (w3 - w2) * t1;
}

struct LengthCase {
  int n;
  double target;
  double source;
  std::size_t expected;  // ceil(target (n - 1) / source), or 0 when not possible
};

class ResampleLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ResampleLength, FollowsClosedForm) {
  const LengthCase& c = GetParam();
  const std::vector<double> y = randomImpulse(c.n, 5);
  EXPECT_EQ(resampleImpulse(y.data(), c.n, c.target, c.source).size(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResampleLength,
    ::testing::Values(LengthCase{1000, 44100, 88200, 500},    // ceil(44100 * 999 / 88200)
                      LengthCase{1024, 88200, 44100, 2046},   // ceil(88200 * 1023 / 44100)
                      LengthCase{1024, 48000, 44100, 1114},   // ceil(1113.4...)
                      LengthCase{300, 44100, 96000, 138},     // ceil(137.35...)
                      LengthCase{2, 96000, 44100, 3},         // ceil(2.17...)
                      LengthCase{2, 44100, 44100, 0},         // j = 1: nothing to interpolate
                      LengthCase{2, 44100, 48000, 0},         // j = 1
                      LengthCase{1, 48000, 44100, 0},         // n = 1
                      LengthCase{0, 48000, 44100, 0},         // n = 0
                      LengthCase{100, 0, 44100, 0},           // unusable rates
                      LengthCase{100, 44100, 0, 0},
                      LengthCase{100, std::numeric_limits<double>::quiet_NaN(), 44100, 0},
                      LengthCase{100, 44100, std::numeric_limits<double>::infinity(), 0}));

struct RateCase {
  double target;
  double source;
};

class ResampleValues : public ::testing::TestWithParam<RateCase> {};

TEST_P(ResampleValues, MatchHermiteInteriorAndSlopeEnds) {
  const RateCase& c = GetParam();
  const int n = 400;
  const std::vector<double> y = randomImpulse(n, 11);
  const std::vector<double> out = resampleImpulse(y.data(), n, c.target, c.source);
  const std::size_t j = out.size();
  ASSERT_EQ(j, static_cast<std::size_t>(std::ceil(c.target * ((n - 1) / c.source))));

  const double ratio = c.source / c.target;  // input samples per output step
  // Positions differ from the summed grids by rounding only.
  const double tol = 1e-9;
  EXPECT_EQ(out[0], y[0]);
  EXPECT_NEAR(out[1], y[0] + ratio * (y[1] - y[0]), tol);
  EXPECT_NEAR(out[j - 1], y[n - 1] + ratio * (y[n - 1] - y[n - 2]), tol);
  for (std::size_t k = 2; k + 1 < j; ++k) {
    ASSERT_NEAR(out[k], hermiteReference(y, static_cast<double>(k) * ratio), tol) << "k " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ResampleValues,
                         ::testing::Values(RateCase{44100, 88200}, RateCase{88200, 44100},
                                           RateCase{48000, 44100}, RateCase{44100, 48000},
                                           RateCase{96000, 44100}, RateCase{44100, 192000}));

TEST(ResampleImpulse, ReproducesARampAwayFromTheEnds) {
  // Catmull-Rom tangents are exact on a straight line; only the intervals
  // next to the ends see the zero samples outside the input.
  const int n = 200;
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = 0.25 + 0.01 * i;
  const double target = 48000, source = 44100;
  const std::vector<double> out = resampleImpulse(y.data(), n, target, source);
  for (std::size_t k = 2; k + 1 < out.size(); ++k) {
    const double position = static_cast<double>(k) * source / target;
    if (position < 1.0 || position > n - 2.0) continue;
    ASSERT_NEAR(out[k], 0.25 + 0.01 * position, 1e-9) << "k " << k;
  }
}

TEST(ResampleImpulse, TwoOutputSamplesContinueTheLastSlope) {
  const std::vector<double> y = {0.5, -0.25};
  const std::vector<double> out = resampleImpulse(y.data(), 2, 96000, 44100);  // j = 3
  ASSERT_EQ(out.size(), 3u);
  const double ratio = 44100.0 / 96000.0;
  EXPECT_NEAR(out[1], 0.5 + ratio * (-0.75), 1e-12);
  EXPECT_NEAR(out[2], -0.25 + ratio * (-0.75), 1e-12);

  const std::vector<double> two = resampleImpulse(y.data(), 2, 50000, 44100);  // j = 2
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], 0.5);
  // The last-sample rule replaces the first-slope value.
  EXPECT_NEAR(two[1], -0.25 + (44100.0 / 50000.0) * (-0.75), 1e-12);
}

TEST(ResampleImpulse, LimitedOutputIsThePrefixOfTheFullOne) {
  const int n = 1024;
  const std::vector<double> y = randomImpulse(n, 3);
  const std::vector<double> full = resampleImpulse(y.data(), n, 88200, 44100);
  ASSERT_EQ(full.size(), 2046u);
  for (int limit : {2, 3, 1024, 2045}) {
    const std::vector<double> cut = resampleImpulse(y.data(), n, 88200, 44100, limit);
    ASSERT_EQ(cut.size(), static_cast<std::size_t>(limit));
    for (int k = 0; k < limit; ++k) {
      ASSERT_EQ(cut[static_cast<std::size_t>(k)], full[static_cast<std::size_t>(k)])
          << "limit " << limit << " k " << k;
    }
  }
  // A limit at or above j changes nothing.
  EXPECT_EQ(resampleImpulse(y.data(), n, 88200, 44100, 2046), full);
  // An extreme ratio is bounded by the limit instead of allocating j samples.
  EXPECT_EQ(resampleImpulse(y.data(), n, 44100, 1, 1024).size(), 1024u);
}

}  // namespace
