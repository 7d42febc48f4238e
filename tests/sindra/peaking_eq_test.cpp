#include "sindra/dsp/peaking_eq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using cplx = std::complex<double>;

struct Peak {
  const char* name;
  double f0, q, g;
};

void PrintTo(const Peak& p, std::ostream* os) { *os << p.name; }

// Sindra's voicing and Resonance peaks.
constexpr Peak kPeaks[] = {
    {"RedRaw", 550, 0.95, 1.585},     {"RedVintage", 500, 0.7, 1.585},
    {"OrangeRaw", 700, 0.85, 1.413},  {"OrangeVintage", 640, 1.0, 1.259},
    {"ResonanceTop", 120, 4.5, 4.5},  {"ResonanceFlat", 120, 4.5, 1.0},
    {"ResonanceDesign", 120, 4.5, 4.467},
};

// Closed form of the design: the analog peak (s^2 + s g/Q + 1) / (s^2 + s/Q + 1)
// through the bilinear transform scaled so that the centre maps to
// K = tan(f0 x kFilterTwoPi / rate / 2); the digital frequency f then sits at
// s = i tan(pi f / rate) / K.
cplx closedForm(const Peak& p, double rate, double f) {
  const double K = std::tan(p.f0 * kFilterTwoPi / rate / 2.0);
  const cplx s(0.0, std::tan(std::numbers::pi * f / rate) / K);
  return (s * s + s * p.g / p.q + 1.0) / (s * s + s / p.q + 1.0);
}

// Response of the running filter at f: the DFT of its impulse response
// (2^17 samples, more than 50 decay times of the narrowest peak at 8x).
cplx runningResponse(PeakingEq& eq, const Peak& p, double rate, double f) {
  const int n = 1 << 17;
  cplx acc = 0.0;
  for (int i = 0; i < n; ++i) {
    double x = i == 0 ? 1.0 : 0.0;
    eq.process(p.g, p.f0, &x);
    acc += x * std::polar(1.0, -2.0 * std::numbers::pi * f / rate * i);
  }
  return acc;
}

class PeakingEqResponse : public ::testing::TestWithParam<std::tuple<Peak, double>> {};

// Gain g at the centre, 1 at zero frequency and at Nyquist, and the closed
// form in between; relative complex error 1e-9 (rounding of the impulse
// response's DFT).
TEST_P(PeakingEqResponse, MatchesClosedForm) {
  const auto [p, rate] = GetParam();
  PeakingEq eq;
  eq.setup(p.g, p.f0, p.q, rate);
  const double centre = p.f0 * kFilterTwoPi / (2.0 * std::numbers::pi);
  const std::vector<std::pair<double, cplx>> points = {
      {0.0, 1.0}, {rate / 2.0, 1.0}, {centre, p.g}};
  for (const auto& [f, want] : points) {
    eq.setup(p.g, p.f0, p.q, rate);
    const cplx got = runningResponse(eq, p, rate, f);
    EXPECT_LT(std::abs(got - want), 1e-9 * std::abs(want)) << "f=" << f;
  }
  for (double f : {20.0, 60.0, 250.0, 1000.0, 4000.0, 15000.0}) {
    eq.setup(p.g, p.f0, p.q, rate);
    const cplx got = runningResponse(eq, p, rate, f);
    const cplx want = closedForm(p, rate, f);
    EXPECT_LT(std::abs(got - want), 1e-9 * std::abs(want)) << "f=" << f;
  }
  // At the nominal centre (1.2 ppm below the design's) the gain is g to 1e-6.
  eq.setup(p.g, p.f0, p.q, rate);
  EXPECT_NEAR(std::abs(runningResponse(eq, p, rate, p.f0)), p.g, 1e-6 * p.g);
}

INSTANTIATE_TEST_SUITE_P(Peaks, PeakingEqResponse,
                         ::testing::Combine(::testing::ValuesIn(kPeaks),
                                            ::testing::Values(88200.0, 352800.0)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

// The design stores Q, rate, angle and tangent, and the set-up's cache mark.
TEST(PeakingEq, SetupStoresDesignAndForcesRedesign) {
  PeakingEq eq;
  eq.setup(1.585, 550.0, 0.95, 88200.0);
  EXPECT_EQ(eq.Q, 0.95);
  EXPECT_EQ(eq.rate, 88200.0);
  EXPECT_EQ(eq.w, 550.0 * 6.28319304 / 88200.0);
  EXPECT_NEAR(eq.K, 0.0196, 1e-4);
  EXPECT_EQ(eq.K2, eq.K * eq.K);
  EXPECT_EQ(eq.lastGain, 10.0);
  EXPECT_EQ(eq.lastFreq, 10.0);
}

// Lazy redesign, shown with a sentinel in a coefficient.
class PeakingEqRedesign : public ::testing::Test {
 protected:
  static constexpr double kSentinel = 12345.0;
  void SetUp() override {
    eq.setup(4.467, 120.0, 4.5, 176400.0);
    run(2.0, 120.0);
    eq.filter.b0 = kSentinel;
  }
  void run(double g, double f) {
    double x = 0.0;
    eq.process(g, f, &x);
  }
  PeakingEq eq;
};

TEST_F(PeakingEqRedesign, SameGainAndFrequencyKeepCoefficients) {
  run(2.0, 120.0);
  EXPECT_EQ(eq.filter.b0, kSentinel);
}

TEST_F(PeakingEqRedesign, ChangeOfFrequencyAloneRedesigns) {
  run(2.0, std::nextafter(120.0, 200.0));
  EXPECT_NE(eq.filter.b0, kSentinel);
}

TEST_F(PeakingEqRedesign, ChangeOfGainAloneRedesigns) {
  run(std::nextafter(2.0, 0.0), 120.0);
  EXPECT_NE(eq.filter.b0, kSentinel);
}

// The set-up's own gain never reaches the output: the first call redesigns
// with its caller's gain, whatever the set-up used.
TEST(PeakingEq, FirstCallUsesCallersGain) {
  const double rate = 176400.0;
  PeakingEq eq;
  eq.setup(4.467, 120.0, 4.5, rate);
  const Peak p{"Resonance", 120.0, 4.5, 2.5};
  EXPECT_LT(std::abs(runningResponse(eq, p, rate, 120.0 * kFilterTwoPi / (2 * std::numbers::pi)) -
                     cplx(2.5)),
            1e-9);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values from outside the contract act as their mapped values exactly.
struct BadControl {
  const char* name;
  double g, f;              // what reaches process
  double mappedG, mappedF;  // what it acts as
};

void PrintTo(const BadControl& c, std::ostream* os) { *os << c.name; }

class PeakingEqBadControl : public ::testing::TestWithParam<BadControl> {};

TEST_P(PeakingEqBadControl, ActsAsMappedValue) {
  const BadControl c = GetParam();
  const double rate = 88200.0;
  PeakingEq bad, good;
  bad.setup(4.467, 120.0, 4.5, rate);
  good.setup(4.467, 120.0, 4.5, rate);
  for (int i = 0; i < 5000; ++i) {
    double x = std::sin(0.05 * i) + 0.3 * std::sin(1.3 * i);
    double y = x;
    bad.process(c.g, c.f, &x);
    good.process(c.mappedG, c.mappedF, &y);
    ASSERT_TRUE(std::isfinite(x)) << "sample " << i;
    ASSERT_EQ(x, y) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeakingEqBadControl,
    ::testing::Values(BadControl{"GainNaN", kNaN, 120.0, 1.0, 120.0},
                      BadControl{"GainInf", kInf, 120.0, 1.0, 120.0},
                      BadControl{"FreqNaN", 2.0, kNaN, 2.0, 1.0},
                      BadControl{"FreqZero", 2.0, 0.0, 2.0, 1.0},
                      BadControl{"FreqNegative", 2.0, -500.0, 2.0, 1.0},
                      BadControl{"FreqAtNyquist", 2.0, 44100.0, 2.0, 0.49 * 88200.0},
                      BadControl{"FreqInf", 2.0, kInf, 2.0, 0.49 * 88200.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A peak pushed to its highest centre stays stable: a long noise-free run
// decays to silence.
TEST(PeakingEq, HighestCentreIsStable) {
  PeakingEq eq;
  eq.setup(1.0, 120.0, 4.5, 88200.0);
  double x = 1.0;
  for (int i = 0; i < 100000; ++i) {
    eq.process(4.5, 1e9, &x);
    ASSERT_TRUE(std::isfinite(x)) << "sample " << i;
    if (i < 99999) x = 0.0;
  }
  EXPECT_LT(std::abs(x), 1e-12);
}

class PeakingEqBadSample : public ::testing::TestWithParam<double> {};

// A non-finite sample gives 0 and clears the histories: what follows equals
// a freshly set-up filter's output.
TEST_P(PeakingEqBadSample, RecoversToFreshState) {
  PeakingEq hit, fresh;
  hit.setup(1.0, 120.0, 4.5, 88200.0);
  fresh.setup(1.0, 120.0, 4.5, 88200.0);
  for (int i = 0; i < 300; ++i) {
    double x = std::sin(0.02 * i);
    hit.process(3.0, 120.0, &x);
  }
  double bad = GetParam();
  hit.process(3.0, 120.0, &bad);
  EXPECT_EQ(bad, 0.0);
  for (int i = 0; i < 2000; ++i) {
    double x = std::cos(0.05 * i);
    double y = x;
    hit.process(3.0, 120.0, &x);
    fresh.process(3.0, 120.0, &y);
    ASSERT_EQ(x, y) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, PeakingEqBadSample, ::testing::Values(kNaN, kInf, -kInf));

TEST(PeakingEq, SetupRejectsUnusableQAndRate) {
  PeakingEq eq;
  eq.setup(2.0, 120.0, 0.0, 0.0);
  EXPECT_GT(eq.Q, 0.0);
  EXPECT_GT(eq.rate, 0.0);
  double x = 1.0;
  eq.process(2.0, 120.0, &x);
  EXPECT_TRUE(std::isfinite(x));
}

}  // namespace
