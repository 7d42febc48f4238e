// The shared high-pass and low-pass sections against the closed-form response
// of a prewarped bilinear second-order design, and the cut-off cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "core/biquad.h"

namespace {

enum class Kind { LowPass, HighPass };

void run(Kind kind, double f, double q, double fs, Biquad& r, double* x) {
  if (kind == Kind::LowPass) BiquadLowPass::process(f, q, fs, r, x);
  else BiquadHighPass::process(f, q, fs, r, x);
}

// Analog prototype at the frequency the bilinear transform maps fTest to,
// relative to the prewarped cut-off (which uses the family's 2*pi stand-in).
double closedFormMagnitude(Kind kind, double fc, double q, double fs, double fTest) {
  const double w = std::tan(fc * 6.28319304 / fs * 0.5);
  const double r = std::tan(std::numbers::pi * fTest / fs) / w;
  const std::complex<double> denom(1.0 - r * r, r / q);
  const double num = kind == Kind::LowPass ? 1.0 : r * r;
  return num / std::abs(denom);
}

// Steady-state gain measured by driving a sine and correlating the output.
double measuredMagnitude(Kind kind, double fc, double q, double fs, double fTest) {
  Biquad r{};
  const int settle = 20000, measure = 44100;
  double sumSin = 0, sumCos = 0;
  for (int n = 0; n < settle + measure; ++n) {
    const double phase = 2.0 * std::numbers::pi * fTest * n / fs;
    double x = std::sin(phase);
    run(kind, fc, q, fs, r, &x);
    if (n >= settle) {
      sumSin += x * std::sin(phase);
      sumCos += x * std::cos(phase);
    }
  }
  return 2.0 * std::hypot(sumSin, sumCos) / measure;
}

struct ResponseCase {
  Kind kind;
  double fc, q, fs, fTest;
};

class BiquadResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(BiquadResponse, MatchesClosedForm) {
  const ResponseCase c = GetParam();
  const double expected = closedFormMagnitude(c.kind, c.fc, c.q, c.fs, c.fTest);
  const double measured = measuredMagnitude(c.kind, c.fc, c.q, c.fs, c.fTest);
  // The correlation over a whole number of cycles is exact to ~1e-4 for these
  // lengths; the design itself is exact in double precision.
  EXPECT_NEAR(measured, expected, 2e-4 * std::max(1.0, expected)) << c.fc << " Hz at " << c.fTest;
}

INSTANTIATE_TEST_SUITE_P(
    Designs, BiquadResponse,
    ::testing::Values(ResponseCase{Kind::LowPass, 1000, 0.7, 44100, 100}, ResponseCase{Kind::LowPass, 1000, 0.7, 44100, 1000},
                      ResponseCase{Kind::LowPass, 1000, 0.7, 44100, 5000}, ResponseCase{Kind::LowPass, 12000, 0.7, 96000, 20000},
                      ResponseCase{Kind::HighPass, 100, 0.7, 44100, 30}, ResponseCase{Kind::HighPass, 100, 0.7, 44100, 100},
                      ResponseCase{Kind::HighPass, 100, 0.7, 44100, 3000}, ResponseCase{Kind::HighPass, 1000, 0.7071, 48000, 1000}));

// Every design over the host rates, with cut-offs that at the low rates lie
// at or beyond half the rate: there the design holds the cut-off at 0.49 of
// the rate. Test tones sit on whole cycles of the measured span, so the
// correlation has no leakage; the tolerance covers what settling leaves.
double heldCutoff(double fc, double fs) { return std::min(fc, 0.49 * fs); }

struct RateCase {
  Kind kind;
  double fc, fs;
};

class BiquadOverRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(BiquadOverRates, MatchesClosedFormOfTheHeldCutoff) {
  const RateCase c = GetParam();
  constexpr int kSpan = 4096, kSettle = 120000;  // the 10 Hz high-pass at 192 kHz settles slowest
  for (int bin : {41, 410, 1229, 1843}) {  // about 0.01, 0.1, 0.3 and 0.45 of the rate
    const double fTest = c.fs * bin / kSpan;
    Biquad r{};
    double sumSin = 0, sumCos = 0;
    for (int n = 0; n < kSettle + kSpan; ++n) {
      const double phase = 2.0 * std::numbers::pi * bin * (n % kSpan) / kSpan;
      double x = std::sin(phase);
      run(c.kind, c.fc, 0.7, c.fs, r, &x);
      if (n >= kSettle) {
        sumSin += x * std::sin(phase);
        sumCos += x * std::cos(phase);
      }
    }
    const double measured = 2.0 * std::hypot(sumSin, sumCos) / kSpan;
    const double expected = closedFormMagnitude(c.kind, heldCutoff(c.fc, c.fs), 0.7, c.fs, fTest);
    EXPECT_NEAR(measured, expected, 1e-9 + 1e-9 * expected) << c.fc << " Hz at " << c.fs << ", tone " << fTest;
  }
}

std::vector<RateCase> rateCases() {
  std::vector<RateCase> cases;
  for (double fs : {8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
    // The cabinet slots' ranges: high-pass 10..1000 Hz, low-pass 1000..12000 Hz.
    for (double fc : {10.0, 1000.0}) cases.push_back({Kind::HighPass, fc, fs});
    for (double fc : {1000.0, 6500.0, 11450.0, 12000.0}) cases.push_back({Kind::LowPass, fc, fs});
    cases.push_back({Kind::HighPass, 0.6 * fs, fs});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(HostRates, BiquadOverRates, ::testing::ValuesIn(rateCases()));

// Whatever rate or cut-off arrives, the design is finite with both poles
// inside the unit circle (z^2 + c1 z + c2: |c2| < 1 and |c1| < 1 + c2), and
// a full-scale input stays bounded. Rates that are no rates pass through.
TEST(Biquad, StableForEveryRate) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (Kind kind : {Kind::LowPass, Kind::HighPass}) {
    for (double fs : {1.0, 100.0, 8000.0, 22050.0, 44100.0, 192000.0, 0.0, -1.0, -44100.0, nan, inf, -inf}) {
      for (double fc : {10.0, 1000.0, 6500.0, 11450.0, 12000.0, 1e9}) {
        SCOPED_TRACE(::testing::Message() << (kind == Kind::LowPass ? "low" : "high") << "-pass " << fc
                                          << " Hz at " << fs);
        Biquad r{};
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        const bool rate = std::isfinite(fs) && fs > 0;
        for (int n = 0; n < 20000; ++n) {
          const double in = noise(rng);
          double x = in;
          run(kind, fc, 0.7, fs, r, &x);
          if (!rate) {
            ASSERT_EQ(x, in);
          }
          ASSERT_TRUE(std::isfinite(x) && std::fabs(x) < 10.0) << "sample " << n << ": " << x;
        }
        const double c1 = r.a1 * r.norm, c2 = r.a2 * r.norm;
        EXPECT_LT(std::fabs(c2), 1.0);
        EXPECT_LT(std::fabs(c1), 1.0 + c2);
      }
    }
  }
}

TEST(Biquad, SettlesToUnityAndZeroForConstantInput) {
  Biquad lp{}, hp{};
  double ylp = 0, yhp = 0;
  for (int n = 0; n < 20000; ++n) {
    ylp = 1.0;
    yhp = 1.0;
    BiquadLowPass::process(1000, 0.7, 44100, lp, &ylp);
    BiquadHighPass::process(1000, 0.7, 44100, hp, &yhp);
  }
  EXPECT_NEAR(ylp, 1.0, 1e-12);
  EXPECT_NEAR(yhp, 0.0, 1e-12);
}

TEST(Biquad, PrewarpUsesTheFamilyConstant) {
  Biquad r{};
  double x = 0;
  BiquadLowPass::process(1000, 0.7, 44100, r, &x);
  const double w = std::tan(1000 * 6.28319304 / 44100 * 0.5);
  EXPECT_EQ(r.b0, w * w);
  EXPECT_NE(r.b0, std::pow(std::tan(std::numbers::pi * 1000 / 44100), 2));
  EXPECT_EQ(r.norm, 1.0 / (w * w + w / 0.7 + 1.0));
}

TEST(Biquad, CoefficientsFollowOnlyTheCutoff) {
  Biquad r{};
  double x = 0;
  BiquadHighPass::process(500, 0.7, 44100, r, &x);
  const Biquad first = r;
  // Another Q or rate with the same cut-off keeps the first design.
  BiquadHighPass::process(500, 2.0, 96000, r, &x);
  EXPECT_EQ(r.norm, first.norm);
  EXPECT_EQ(r.a1, first.a1);
  EXPECT_EQ(r.a2, first.a2);
  // A new cut-off redesigns with the rate of that call and keeps the states.
  r.x1 = 0.25;
  r.y1 = -0.5;
  const double w = std::tan(600 * 6.28319304 / 96000 * 0.5);
  double probe = 0;
  BiquadHighPass::process(600, 0.7, 96000, r, &probe);
  EXPECT_EQ(r.cutoff, 600);
  EXPECT_EQ(r.a1, 2.0 * (w * w - 1.0));
  EXPECT_EQ(r.x2, 0.25);
  EXPECT_EQ(r.y2, -0.5);
}

TEST(Biquad, ZeroCutoffOnAClearedRecordStaysSilent) {
  Biquad r{};
  for (int n = 0; n < 10; ++n) {
    double x = 1.0;
    BiquadLowPass::process(0, 0.7, 44100, r, &x);
    EXPECT_EQ(x, 0.0);
  }
  EXPECT_EQ(r.b0, 0.0);
  EXPECT_EQ(r.norm, 0.0);
  double x = 1.0;
  BiquadLowPass::process(1000, 0.7, 44100, r, &x);
  EXPECT_GT(x, 0.0);
}

TEST(Biquad, NaNCutoffRedesignsEveryCall) {
  Biquad r{};
  double x = 0;
  BiquadLowPass::process(NAN, 0.7, 44100, r, &x);
  BiquadLowPass::process(1000, 0.7, 44100, r, &x);
  EXPECT_EQ(r.cutoff, 1000);  // a NaN key never matches, so 1000 was designed
}

TEST(Biquad, NonFiniteInputDoesNotPoisonTheSection) {
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    Biquad r{};
    double x = 0.5;
    BiquadLowPass::process(1000, 0.7, 44100, r, &x);
    x = bad;
    BiquadLowPass::process(1000, 0.7, 44100, r, &x);
    EXPECT_EQ(x, 0.0);
    Biquad fresh{};
    for (int n = 0; n < 100; ++n) {
      double a = std::sin(0.01 * n), b = a;
      BiquadLowPass::process(1000, 0.7, 44100, r, &a);
      BiquadLowPass::process(1000, 0.7, 44100, fresh, &b);
      ASSERT_EQ(a, b) << "sample " << n;
    }
  }
}

}  // namespace
