// Half-band converters: measured magnitude response of each coefficient set,
// the chain order, the Gorvane cascade, histories over a redesign, bad input.
#include "amp/polyphase_halfband.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// |DFT| at frequency f (cycles per sample) of a real sequence.
double dftMagnitude(const std::vector<double>& h, double f) {
  std::complex<double> sum = 0.0;
  for (std::size_t n = 0; n < h.size(); ++n) sum += h[n] * std::polar(1.0, -2.0 * kPi * f * n);
  return std::abs(sum);
}

// Amplitude of the sinusoid at f (cycles per sample) in y[from..], by a
// least-squares fit of cos and sin; residual is the RMS of what is left.
struct SineFit {
  double amplitude;
  double residual;
};
SineFit fitSine(const std::vector<double>& y, std::size_t from, double f) {
  double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
  for (std::size_t n = from; n < y.size(); ++n) {
    const double c = std::cos(2 * kPi * f * n), s = std::sin(2 * kPi * f * n);
    cc += c * c;
    ss += s * s;
    cs += c * s;
    yc += y[n] * c;
    ys += y[n] * s;
  }
  const double det = cc * ss - cs * cs;
  const double a = (yc * ss - ys * cs) / det;
  const double b = (ys * cc - yc * cs) / det;
  double r = 0;
  for (std::size_t n = from; n < y.size(); ++n) {
    const double e = y[n] - a * std::cos(2 * kPi * f * n) - b * std::sin(2 * kPi * f * n);
    r += e * e;
  }
  return {std::hypot(a, b), std::sqrt(r / double(y.size() - from))};
}

// One coefficient set with the band edges it is designed for (fractions of
// the stage's low rate) and the least stop-band attenuation we accept.
template <int N, const std::array<double, N>& Set, int PassPermille, int StopPermille, int MinStopDb>
struct HalfbandCase {
  static constexpr int kOrder = N;
  static const std::array<double, N>& set() { return Set; }
  static constexpr double kPassEdge = PassPermille / 1000.0;
  static constexpr double kStopEdge = StopPermille / 1000.0;
  static constexpr double kMinStopDb = MinStopDb;
};

template <typename Case>
class HalfbandResponse : public ::testing::Test {
 protected:
  // The up-sampler's response to a unit impulse, interleaved at the high
  // rate. It equals 2 * h of the half-band filter on the zero-stuffed input.
  std::vector<double> upImpulseResponse(int lowSamples) {
    PolyphaseHalfband<Case::kOrder> up;
    up.loadCoefficients(Case::set());
    std::vector<double> h;
    for (int n = 0; n < lowSamples; ++n) {
      float a, b;
      up.upsample(n == 0 ? 1.0f : 0.0f, a, b);
      h.push_back(a);
      h.push_back(b);
    }
    return h;
  }
};

// 12 and 8 coefficients: pass to 0.49, stop from 0.51 of the low rate
// (about 104 and 69 dB); 4 coefficients: 0.45 / 0.55 (about 53.6 dB). The
// accepted minimum is 1 dB below the design figure.
using Cases = ::testing::Types<HalfbandCase<12, kHalfbandCoefs12, 490, 510, 103>,
                               HalfbandCase<8, kHalfbandCoefs8, 490, 510, 68>,
                               HalfbandCase<4, kHalfbandCoefs4, 450, 550, 52>>;
TYPED_TEST_SUITE(HalfbandResponse, Cases);

TYPED_TEST(HalfbandResponse, MeasuredMagnitudeMeetsTheBandEdges) {
  const std::vector<double> h = this->upImpulseResponse(4096);
  // Frequencies on the high-rate axis: f_low / 2.
  EXPECT_NEAR(dftMagnitude(h, 0.0) / 2.0, 1.0, 1e-6) << "gain at DC";
  EXPECT_NEAR(dftMagnitude(h, 0.25) / 2.0, 1.0 / std::sqrt(2.0), 1e-5) << "gain at fs_high/4";
  double worstPass = 0.0;
  for (double f = 0.0; f <= TypeParam::kPassEdge; f += 0.005) {
    worstPass = std::max(worstPass, std::abs(dftMagnitude(h, f / 2.0) / 2.0 - 1.0));
  }
  EXPECT_LT(worstPass, 1e-4) << "pass-band deviation (linear)";
  double worstStop = 0.0;
  for (double f = TypeParam::kStopEdge; f <= 1.0; f += 0.0025) {
    worstStop = std::max(worstStop, dftMagnitude(h, f / 2.0) / 2.0);
  }
  EXPECT_LT(20.0 * std::log10(worstStop), -TypeParam::kMinStopDb)
      << "stop band peak " << 20.0 * std::log10(worstStop) << " dB";
}

TYPED_TEST(HalfbandResponse, ConstantsPassAndHighRateNyquistIsStopped) {
  PolyphaseHalfband<TypeParam::kOrder> up, down, nyquist;
  up.loadCoefficients(TypeParam::set());
  down.loadCoefficients(TypeParam::set());
  nyquist.loadCoefficients(TypeParam::set());
  float a = 0, b = 0, d = 0, q = 0;
  for (int n = 0; n < 3000; ++n) {
    up.upsample(0.75f, a, b);
    d = down.downsample(-0.5f, -0.5f);
    q = nyquist.downsample(1.0f, -1.0f);
  }
  // Single-precision sections settle within a few ulps of the exact value.
  EXPECT_NEAR(a, 0.75f, 1e-5f);
  EXPECT_NEAR(b, 0.75f, 1e-5f);
  EXPECT_NEAR(d, -0.5f, 1e-5f);
  EXPECT_NEAR(q, 0.0f, 1e-5f);
}

TYPED_TEST(HalfbandResponse, SilenceGivesSilence) {
  PolyphaseHalfband<TypeParam::kOrder> up, down;
  up.loadCoefficients(TypeParam::set());
  down.loadCoefficients(TypeParam::set());
  for (int n = 0; n < 100; ++n) {
    float a = 1, b = 1;
    up.upsample(0.0f, a, b);
    ASSERT_EQ(a, 0.0f);
    ASSERT_EQ(b, 0.0f);
    ASSERT_EQ(down.downsample(0.0f, 0.0f), 0.0f);
  }
}

// Up then down with the 12-coefficient set: a sine at 0.2 of the low rate
// comes back whole and delayed. Swapping the chains in either direction would
// leave cos(0.2*pi), about 0.81, of it.
TEST(HalfbandChainOrder, SineAtPointTwoSurvivesUpThenDown) {
  PolyphaseHalfband12 up, down;
  up.loadCoefficients(kHalfbandCoefs12);
  down.loadCoefficients(kHalfbandCoefs12);
  std::vector<double> y;
  for (int n = 0; n < 6000; ++n) {
    float a, b;
    up.upsample(static_cast<float>(std::sin(2 * kPi * 0.2 * n)), a, b);
    y.push_back(down.downsample(a, b));
  }
  const SineFit fit = fitSine(y, 2000, 0.2);
  EXPECT_NEAR(fit.amplitude, 1.0, 1e-4);
  EXPECT_LT(fit.residual, 1e-4) << "output is one delayed sine";
}

// The cascade as Gorvane runs it at 8x (up 12, 8, 4; down 4, 8, 12, stages
// unscaled): flat to 0.45 of the host rate, images of a tone rejected.
class HalfbandCascade : public ::testing::TestWithParam<double> {};

TEST_P(HalfbandCascade, FlatAcrossThePassBand) {
  const double f = GetParam();
  PolyphaseHalfband12 up12, down12;
  PolyphaseHalfband8 up8, down8;
  PolyphaseHalfband4 up4, down4;
  up12.loadCoefficients(kHalfbandCoefs12);
  down12.loadCoefficients(kHalfbandCoefs12);
  up8.loadCoefficients(kHalfbandCoefs8);
  down8.loadCoefficients(kHalfbandCoefs8);
  up4.loadCoefficients(kHalfbandCoefs4);
  down4.loadCoefficients(kHalfbandCoefs4);
  std::vector<double> y;
  for (int n = 0; n < 8000; ++n) {
    float s[2], w[2];
    up12.upsample(static_cast<float>(0.5 * std::sin(2 * kPi * f * n)), s[0], s[1]);
    for (int k = 0; k < 2; ++k) {
      float r[2], z[2];
      up8.upsample(s[k], r[0], r[1]);
      for (int j = 0; j < 2; ++j) {
        float q0, q1;
        up4.upsample(r[j], q0, q1);
        z[j] = down4.downsample(q0, q1);
      }
      w[k] = down8.downsample(z[0], z[1]);
    }
    y.push_back(down12.downsample(w[0], w[1]));
  }
  const SineFit fit = fitSine(y, 3000, f);
  EXPECT_NEAR(fit.amplitude, 0.5, 0.5 * 1e-4) << "f = " << f;
  EXPECT_LT(fit.residual, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(HostRateFractions, HalfbandCascade,
                         ::testing::Values(0.001, 0.05, 0.1, 0.2, 0.3, 0.4, 0.45));

TEST(HalfbandRedesign, LoadCoefficientsKeepsTheHistories) {
  PolyphaseHalfband8 fed, twin;
  fed.loadCoefficients(kHalfbandCoefs8);
  twin.loadCoefficients(kHalfbandCoefs8);
  for (int n = 0; n < 50; ++n) {
    float a, b;
    const float x = static_cast<float>(std::sin(0.3 * n));
    fed.upsample(x, a, b);
    twin.upsample(x, a, b);
  }
  const auto xBefore = fed.xHist;
  const auto yBefore = fed.yHist;
  fed.loadCoefficients(std::array<double, 8>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8});
  EXPECT_EQ(fed.xHist, xBefore);
  EXPECT_EQ(fed.yHist, yBefore);
  EXPECT_EQ(fed.coefs[7], 0.8f);
  // Back to the original set: it continues exactly like the twin that was
  // never redesigned.
  fed.loadCoefficients(kHalfbandCoefs8);
  for (int n = 0; n < 20; ++n) {
    float a0, b0, a1, b1;
    fed.upsample(0.25f, a0, b0);
    twin.upsample(0.25f, a1, b1);
    ASSERT_EQ(a0, a1);
    ASSERT_EQ(b0, b1);
  }
}

TEST(HalfbandRedesign, CoefficientsAreStoredInSinglePrecision) {
  PolyphaseHalfband4 s;
  s.loadCoefficients(kHalfbandCoefs4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.coefs[i], static_cast<float>(kHalfbandCoefs4[i]));
}

// A non-finite or overflowing sample must not stay in the recursion: the
// converter outputs silence for it and then behaves like a fresh one.
class HalfbandBadInput : public ::testing::TestWithParam<float> {};

TEST_P(HalfbandBadInput, RecoversToAFreshConverter) {
  const float bad = GetParam();
  PolyphaseHalfband12 up, down, freshUp, freshDown;
  for (auto* s : {&up, &down, &freshUp, &freshDown}) s->loadCoefficients(kHalfbandCoefs12);
  float a, b;
  up.upsample(0.3f, a, b);
  up.upsample(bad, a, b);
  EXPECT_TRUE(std::isfinite(a) && std::isfinite(b));
  const float d = down.downsample(bad, 0.1f);
  EXPECT_TRUE(std::isfinite(d));
  for (int n = 0; n < 30; ++n) {
    const float x = static_cast<float>(std::sin(0.7 * n));
    float fa, fb;
    up.upsample(x, a, b);
    freshUp.upsample(x, fa, fb);
    ASSERT_EQ(a, fa);
    ASSERT_EQ(b, fb);
    ASSERT_EQ(down.downsample(x, -x), freshDown.downsample(x, -x));
  }
}

INSTANTIATE_TEST_SUITE_P(NonFiniteAndHuge, HalfbandBadInput,
                         ::testing::Values(std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity()));

// The largest finite sample is no fault: it stays finite throughout and
// decays like any other transient.
TEST(HalfbandBadInput, LargestFiniteSampleDecays) {
  PolyphaseHalfband12 up, down;
  up.loadCoefficients(kHalfbandCoefs12);
  down.loadCoefficients(kHalfbandCoefs12);
  float a = 0, b = 0, d = 0;
  up.upsample(std::numeric_limits<float>::max(), a, b);
  d = down.downsample(std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
  // The slowest pole decays by about 0.988 per sample: 20000 samples take
  // 3e38 far below 1.
  for (int n = 0; n < 20000; ++n) {
    ASSERT_TRUE(std::isfinite(a) && std::isfinite(b) && std::isfinite(d));
    up.upsample(0.0f, a, b);
    d = down.downsample(0.0f, 0.0f);
  }
  EXPECT_LT(std::abs(a) + std::abs(b) + std::abs(d), 1.0f);
}

}  // namespace
