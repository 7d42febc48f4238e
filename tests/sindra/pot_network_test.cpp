#include "sindra/dsp/pot_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>

#include "sindra/nodal_reference.h"

namespace {

using nodal::cplx;

struct DriveParts {
  const char* name;
  double C1, C2, C3, R1, R2, R3, R4, C4;
};

constexpr DriveParts kVintageModern{"VintageModern", 2.082e-9, 1e-9, 2e-11, 519000,
                                    2200000, 1000000, 475000, 2e-8};
constexpr DriveParts kRaw{"Raw", 8.2e-11, 1e-9, 2e-11, 2200000, 2200000, 250000, 475000, 2e-8};

void PrintTo(const DriveParts& p, std::ostream* os) { *os << p.name; }

// The first triode's plate voltage at rest, the network's input DC level.
constexpr double kPreset = 190.0;

PotNetwork makeNetwork(const DriveParts& p, double rate, double preset = kPreset) {
  PotNetwork n;
  n.setup(p.C1, p.C2, p.C3, p.R1, p.R2, p.R3, p.R4, rate, p.C4, preset);
  return n;
}

// V(OUT)/V(IN) of the network at s, from its elements.
cplx analogGain(const DriveParts& p, double x, cplx s) {
  enum { N, P, W, OUT, kNodes };
  nodal::Circuit c(kNodes);
  c.capacitor(nodal::kInput, N, p.C4);
  c.resistor(N, nodal::kGround, p.R2);
  c.resistor(N, P, p.R1);
  c.capacitor(N, P, p.C1);
  c.resistor(P, W, (1.0 - x) * p.R3);
  c.capacitor(P, W, p.C2);
  c.resistor(W, nodal::kGround, x * p.R3);
  c.resistor(W, OUT, p.R4);
  c.capacitor(OUT, nodal::kGround, p.C3);
  return c.voltage(OUT, s);
}

cplx designedGain(PotNetwork& n, double x, double f, double rate) {
  double u = kPreset;
  n.process(x, &u);
  const double b[5] = {n.N0, n.N1, n.N2, n.N3, n.N4};
  const double a[5] = {n.D0, n.D1, n.D2, n.D3, n.D4};
  return nodal::digitalResponse(b, a, 5, f, rate);
}

class PotNetworkResponse
    : public ::testing::TestWithParam<std::tuple<DriveParts, double>> {};

// Over the pot's travel (end stops included) the designed filter equals the
// network at the bilinear-warped frequency, so the quadratic-in-x storage is
// exact too. Error relative to the response, or absolute 1e-12 where the pot
// at 0 grounds the output. Rounding grows with rate^4 as for the tone stack;
// bound 2e-7 x (rate / 88200)^4.
TEST_P(PotNetworkResponse, MatchesNodalAnalysisOverPotTravel) {
  const auto [parts, rate] = GetParam();
  const double tolerance = 2e-7 * std::pow(rate / 88200.0, 4);
  PotNetwork n = makeNetwork(parts, rate);
  for (double x : {0.0, 0.01, 0.1, 0.25, 0.5, 0.7, 0.9, 0.99, 1.0}) {
    for (double f : {20.0, 100.0, 400.0, 1000.0, 3000.0, 5000.0, 10000.0, 20000.0}) {
      const cplx want = analogGain(parts, x, cplx(0.0, nodal::prewarped(f, rate)));
      const cplx got = designedGain(n, x, f, rate);
      ASSERT_LE(std::abs(got - want), tolerance * std::abs(want) + 1e-12)
          << "x=" << x << " f=" << f << " got " << std::abs(got) << " want "
          << std::abs(want);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, PotNetworkResponse,
                         ::testing::Combine(::testing::Values(kVintageModern, kRaw),
                                            ::testing::Values(88200.0, 176400.0, 352800.0)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

// Gains the drive was tuned to at 4 x 44100 Hz, from the designed
// coefficients: a value with tolerance, or a bound.
struct TunedGain {
  const char* name;
  DriveParts parts;
  double x, f;
  double low, high;  // accepted range of |H|
};

void PrintTo(const TunedGain& g, std::ostream* os) { *os << g.name; }

class PotNetworkTunedGain : public ::testing::TestWithParam<TunedGain> {};

TEST_P(PotNetworkTunedGain, RunningNetworkHasTunedGain) {
  const TunedGain c = GetParam();
  const double rate = 176400.0;
  PotNetwork n = makeNetwork(c.parts, rate);
  const double gain = std::abs(designedGain(n, c.x, c.f, rate));
  EXPECT_GE(gain, c.low);
  EXPECT_LE(gain, c.high);
}

INSTANTIATE_TEST_SUITE_P(
    Documented, PotNetworkTunedGain,
    ::testing::Values(TunedGain{"VM_Half_100", kVintageModern, 0.5, 100, 0.35, 0.37},
                      TunedGain{"VM_Half_1k", kVintageModern, 0.5, 1000, 0.80, 0.82},
                      TunedGain{"VM_Half_5k", kVintageModern, 0.5, 5000, 0.91, 0.93},
                      TunedGain{"VM_Min_100", kVintageModern, 0.01, 100, 0.0, 0.2},
                      TunedGain{"VM_Min_1k", kVintageModern, 0.01, 1000, 0.0, 0.2},
                      TunedGain{"VM_Min_5k", kVintageModern, 0.01, 5000, 0.0, 0.2},
                      TunedGain{"VM_Max_100", kVintageModern, 0.99, 100, 0.69, 0.71},
                      TunedGain{"VM_Max_1k", kVintageModern, 0.99, 1000, 0.9, 1.0},
                      TunedGain{"VM_Max_5k", kVintageModern, 0.99, 5000, 0.9, 1.0},
                      TunedGain{"Raw_Half_100", kRaw, 0.5, 100, 0.04, 0.06},
                      TunedGain{"Raw_Half_1k", kRaw, 0.5, 1000, 0.07, 0.09},
                      TunedGain{"Raw_Half_5k", kRaw, 0.5, 5000, 0.24, 0.26},
                      TunedGain{"Raw_Max_100", kRaw, 0.99, 100, 0.09, 0.11},
                      TunedGain{"Raw_Max_1k", kRaw, 0.99, 1000, 0.14, 0.16},
                      TunedGain{"Raw_Max_5k", kRaw, 0.99, 5000, 0.43, 0.45}),
    [](const auto& info) { return std::string(info.param.name); });

// The running network (direct form I) realises its coefficients: the
// steady-state gain and phase of a sine match the network to 1e-6.
TEST(PotNetwork, RunningFilterMatchesNetworkGainAndPhase) {
  const double rate = 176400.0;
  for (double f : {210.0, 1050.0, 4200.0}) {
    PotNetwork n = makeNetwork(kVintageModern, rate, 0.0);
    const auto step = [&](double u) {
      n.process(0.3, &u);
      return u;
    };
    const cplx got = nodal::measuredResponse(step, f, rate, 176400, 40);
    const cplx want = analogGain(kVintageModern, 0.3, cplx(0.0, nodal::prewarped(f, rate)));
    EXPECT_LT(std::abs(got - want), 1e-6 * std::abs(want)) << "f=" << f;
  }
}

// The preset input history: a steady input at the preset level gives 0 from
// the first sample on, up to rounding: the numerator rows sum to 0 only to
// about 1e-17 of their size, which leaves a DC gain near 1e-9 (observed
// 2.7e-7 V on the 190 V level once settled at 4x). A step away from the level
// rings down to that residue.
TEST(PotNetwork, PresetLevelGivesSilenceAndStepsDecay) {
  PotNetwork n = makeNetwork(kVintageModern, 176400.0);
  for (int i = 0; i < 200000; ++i) {
    double u = kPreset;
    n.process(0.5, &u);
    ASSERT_LT(std::abs(u), i < 10 ? 1e-10 : 1e-6) << "sample " << i;
  }
  double peak = 0.0, last = 0.0;
  for (int i = 0; i < 176400; ++i) {
    double u = kPreset + 10.0;
    n.process(0.5, &u);
    peak = std::max(peak, std::abs(u));
    last = u;
  }
  EXPECT_GT(peak, 1.0);
  EXPECT_LT(std::abs(last), 1e-6);
}

// Lazy redesign, shown with a sentinel in a coefficient.
class PotNetworkRedesign : public ::testing::Test {
 protected:
  static constexpr double kSentinel = 12345.0;
  void SetUp() override {
    n = makeNetwork(kVintageModern, 176400.0);
    run(0.5);
    n.N1 = kSentinel;
  }
  void run(double x) {
    double u = kPreset;
    n.process(x, &u);
  }
  PotNetwork n;
};

TEST_F(PotNetworkRedesign, FirstCallAfterSetupDesigns) {
  n = makeNetwork(kVintageModern, 176400.0);
  EXPECT_EQ(n.D0, 0.0);
  run(0.5);
  EXPECT_GT(n.D0, 0.0);
  EXPECT_EQ(n.norm, 1.0 / n.D0);
}

TEST_F(PotNetworkRedesign, SamePositionKeepsCoefficients) {
  for (int i = 0; i < 3; ++i) run(0.5);
  EXPECT_EQ(n.N1, kSentinel);
}

TEST_F(PotNetworkRedesign, SmallestMoveRedesigns) {
  run(std::nextafter(0.5, 0.0));
  EXPECT_NE(n.N1, kSentinel);
}

// States carry over a redesign: a minimal pot move mid-signal keeps the
// output continuous (observed difference ~1e-10 V on a 10 V signal; a reset
// of the histories would jump by volts).
TEST(PotNetwork, HistoriesCarryOverRedesign) {
  PotNetwork moved = makeNetwork(kVintageModern, 176400.0);
  PotNetwork steady = makeNetwork(kVintageModern, 176400.0);
  const double nudged = std::nextafter(0.5, 1.0);
  double worst = 0.0;
  for (int i = 0; i < 20000; ++i) {
    double a = kPreset + 10.0 * std::sin(0.01 * i);
    double b = a;
    moved.process(i < 10000 ? 0.5 : nudged, &a);
    steady.process(0.5, &b);
    worst = std::max(worst, std::abs(a - b));
  }
  EXPECT_LT(worst, 1e-6);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Pot positions outside 0..1 act as the nearest end stop, NaN as 0.
class PotNetworkBadPosition
    : public ::testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(PotNetworkBadPosition, ActsAsMappedPosition) {
  const auto [bad, mapped] = GetParam();
  PotNetwork a = makeNetwork(kRaw, 176400.0);
  PotNetwork b = makeNetwork(kRaw, 176400.0);
  for (int i = 0; i < 2000; ++i) {
    double u = kPreset + std::sin(0.03 * i);
    double v = u;
    a.process(bad, &u);
    b.process(mapped, &v);
    ASSERT_TRUE(std::isfinite(u));
    ASSERT_EQ(u, v) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PotNetworkBadPosition,
                         ::testing::Values(std::tuple{kNaN, 0.0}, std::tuple{kInf, 1.0},
                                           std::tuple{-kInf, 0.0}, std::tuple{1.25, 1.0},
                                           std::tuple{-0.25, 0.0}));

// A non-finite sample gives 0 and restores the set-up histories, so what
// follows equals a fresh network's output.
class PotNetworkBadSample : public ::testing::TestWithParam<double> {};

TEST_P(PotNetworkBadSample, RecoversToFreshState) {
  PotNetwork hit = makeNetwork(kVintageModern, 176400.0);
  PotNetwork fresh = makeNetwork(kVintageModern, 176400.0);
  for (int i = 0; i < 500; ++i) {
    double u = kPreset + 5.0 * std::sin(0.02 * i);
    hit.process(0.5, &u);
  }
  double bad = GetParam();
  hit.process(0.5, &bad);
  EXPECT_EQ(bad, 0.0);
  for (int i = 0; i < 2000; ++i) {
    double u = kPreset + std::cos(0.05 * i);
    double v = u;
    hit.process(0.5, &u);
    fresh.process(0.5, &v);
    ASSERT_EQ(u, v) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, PotNetworkBadSample, ::testing::Values(kNaN, kInf, -kInf));

TEST(PotNetwork, NonFinitePresetActsAsZero) {
  PotNetwork n = makeNetwork(kVintageModern, 176400.0, kNaN);
  double u = 0.0;
  n.process(0.5, &u);
  EXPECT_EQ(n.x1, 0.0);
  EXPECT_LT(std::abs(u), 1e-12);
}

}  // namespace
