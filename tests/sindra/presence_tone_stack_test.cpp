#include "sindra/dsp/presence_tone_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "sindra/dsp/input_guards.h"
#include "sindra/nodal_reference.h"

namespace {

using nodal::cplx;

// The four instances Sindra sets up; the shared components are below.
struct ToneInstance {
  const char* name;
  double C1, R5, R6;
};

constexpr ToneInstance kInstances[] = {
    {"RedModern", 5e-10, 22000, 100000},
    {"RedRawVintage", 6.8e-10, 22000, 100000},
    {"OrangeRawVintage", 5e-10, 33000, 25000},
    {"OrangeModern", 3e-10, 33000, 25000},
};

void PrintTo(const ToneInstance& k, std::ostream* os) { *os << k.name; }

constexpr double kC2 = 2.2e-8, kC3 = 2.2e-8, kC4 = 3e-9;
constexpr double kR1 = 47000, kR2 = 250000, kR3 = 1000000, kR4 = 25000, kR7 = 1000000;

struct Knobs {
  double presence, high, mid, low;
};

PresenceToneStack makeStack(const ToneInstance& k, double rate) {
  PresenceToneStack t;
  t.setup(k.C1, kC2, kC3, kC4, kR1, kR2, kR3, kR4, k.R5, k.R6, kR7, rate);
  return t;
}

// V(OUT)/V(IN) of the network at s, from its elements.
cplx analogGain(const ToneInstance& k, const Knobs& p, cplx s) {
  enum { T, OUT, B, S, M, W, P, kNodes };
  nodal::Circuit c(kNodes);
  c.capacitor(nodal::kInput, T, k.C1);
  c.resistor(T, OUT, (1.0 - p.high) * kR2);
  c.resistor(OUT, B, p.high * kR2);
  c.resistor(nodal::kInput, S, kR1);
  c.capacitor(S, B, kC2);
  c.resistor(B, M, p.low * kR3);
  c.resistor(M, W, (1.0 - p.mid) * kR4);
  c.resistor(W, nodal::kGround, p.mid * kR4);
  c.capacitor(S, W, kC3);
  c.resistor(OUT, nodal::kGround, kR7);
  c.capacitor(OUT, P, kC4);
  c.resistor(P, nodal::kGround, k.R5 + (1.0 - p.presence) * k.R6);
  return c.voltage(OUT, s);
}

// Designs t for p and returns its digital response at f.
cplx designedGain(PresenceToneStack& t, const Knobs& p, double f, double rate) {
  double x = 0.0;
  t.process(p.presence, p.high, p.mid, p.low, &x);
  const double b[5] = {t.B0, t.B1, t.B2, t.B3, t.B4};
  const double a[5] = {1.0, t.A1, t.A2, t.A3, t.A4};
  return nodal::digitalResponse(b, a, 5, f, rate);
}

class ToneStackResponse
    : public ::testing::TestWithParam<std::tuple<ToneInstance, double>> {};

// Over a grid of all four pots (end stops included) and the audio band, the
// designed filter equals the network's response at the bilinear-warped
// frequency. The expansion and the bilinear rows are exact, so only rounding
// remains, and it grows with rate^4: at 20 Hz the fourth-order polynomials
// are evaluated next to their roots near z = 1. Observed worst relative
// complex errors 6e-8, 1.2e-6 and 2e-5 at 88.2, 176.4 and 352.8 kHz; the
// bound is 2e-7 x (rate / 88200)^4.
TEST_P(ToneStackResponse, MatchesNodalAnalysisOverKnobGrid) {
  const auto [inst, rate] = GetParam();
  const double grid[] = {0.0, 0.3, 0.5, 0.8, 1.0};
  const double freqs[] = {20, 100, 400, 1000, 3000, 5000, 10000, 20000};
  PresenceToneStack t = makeStack(inst, rate);
  const double tolerance = 2e-7 * std::pow(rate / 88200.0, 4);
  double worst = 0.0;
  for (double pr : grid)
    for (double hi : grid)
      for (double mi : grid)
        for (double lo : grid) {
          const Knobs p{pr, hi, mi, lo};
          for (double f : freqs) {
            const cplx want = analogGain(inst, p, cplx(0.0, nodal::prewarped(f, rate)));
            const cplx got = designedGain(t, p, f, rate);
            const double err = std::abs(got - want) / std::abs(want);
            worst = std::max(worst, err);
            ASSERT_LT(err, tolerance) << "p=" << pr << " t=" << hi << " m=" << mi << " l=" << lo
                                 << " f=" << f << " got " << std::abs(got) << " want "
                                 << std::abs(want);
          }
        }
  RecordProperty("worst_relative_error", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(
    Instances, ToneStackResponse,
    ::testing::Combine(::testing::ValuesIn(kInstances),
                       ::testing::Values(88200.0, 176400.0, 352800.0)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             std::to_string(static_cast<int>(std::get<1>(info.param)));
    });

// Gains the voicing was tuned to (Red Modern at 4 x 44100 Hz), read from the
// filter run sample by sample; to +-0.01.
struct DocumentedGain {
  Knobs knobs;
  double f, gain;
};

class ToneStackDocumentedGain : public ::testing::TestWithParam<DocumentedGain> {};

TEST_P(ToneStackDocumentedGain, RunningFilterHasTunedGain) {
  const DocumentedGain c = GetParam();
  const double rate = 176400.0;
  PresenceToneStack t = makeStack(kInstances[0], rate);
  const auto step = [&](double x) {
    t.process(c.knobs.presence, c.knobs.high, c.knobs.mid, c.knobs.low, &x);
    return x;
  };
  // Settles over 0.5 s, far beyond the slowest pole's time constant.
  const cplx h = nodal::measuredResponse(step, c.f, rate, 88200, 20);
  EXPECT_NEAR(std::abs(h), c.gain, 0.01);
}

// The frequencies give whole periods at 176400 Hz (1050 Hz: 168 samples).
INSTANTIATE_TEST_SUITE_P(RedModern, ToneStackDocumentedGain,
                         ::testing::Values(DocumentedGain{{0.5, 0.5, 0.5, 0.5}, 100, 0.54},
                                           DocumentedGain{{0.5, 0.5, 0.5, 0.5}, 1000, 0.17},
                                           DocumentedGain{{0.5, 0.5, 0.5, 0.5}, 5000, 0.29},
                                           DocumentedGain{{1.0, 0.5, 0.5, 0.5}, 5000, 0.15},
                                           DocumentedGain{{0.0, 0.5, 0.5, 0.5}, 5000, 0.37},
                                           DocumentedGain{{0.0, 0.5, 0.5, 0.5}, 1000, 0.20},
                                           DocumentedGain{{0.0, 0.5, 0.5, 0.5}, 100, 0.54},
                                           DocumentedGain{{0.5, 0.5, 0.5, 0.0}, 100, 0.23}));

// The running filter (transposed direct form) realises its coefficients: the
// steady-state gain and phase of a sine match the network to 1e-6 (the
// residue of the start-up transient after 1 s).
TEST(ToneStack, RunningFilterMatchesNetworkGainAndPhase) {
  const double rate = 176400.0;
  const Knobs p{0.2, 0.7, 0.35, 0.9};
  for (double f : {210.0, 1050.0, 4200.0}) {
    PresenceToneStack t = makeStack(kInstances[2], rate);
    const auto step = [&](double x) {
      t.process(p.presence, p.high, p.mid, p.low, &x);
      return x;
    };
    const cplx got = nodal::measuredResponse(step, f, rate, 176400, 40);
    const cplx want = analogGain(kInstances[2], p, cplx(0.0, nodal::prewarped(f, rate)));
    EXPECT_LT(std::abs(got - want), 1e-6 * std::abs(want)) << "f=" << f;
  }
}

TEST(ToneStack, PassesNoDirectCurrent) {
  PresenceToneStack t = makeStack(kInstances[1], 176400.0);
  double y = 0.0;
  for (int n = 0; n < 176400 * 2; ++n) {
    y = 1.0;
    t.process(0.5, 0.5, 0.5, 1.0, &y);
  }
  EXPECT_LT(std::abs(y), 1e-6);
}

// Lazy redesign: a sentinel written into a coefficient survives exactly as
// long as no pot position changes.
class ToneStackRedesign : public ::testing::Test {
 protected:
  static constexpr double kSentinel = 12345.0;
  void SetUp() override {
    t = makeStack(kInstances[0], 176400.0);
    run(base);
    t.B1 = kSentinel;
  }
  void run(const Knobs& p) {
    double x = 0.25;
    t.process(p.presence, p.high, p.mid, p.low, &x);
  }
  PresenceToneStack t;
  Knobs base{0.5, 0.5, 0.5, 0.5};
};

TEST_F(ToneStackRedesign, FirstCallAfterSetupDesigns) {
  t = makeStack(kInstances[0], 176400.0);
  EXPECT_EQ(t.B1, 0.0);
  run(base);
  EXPECT_NE(t.B1, 0.0);
}

TEST_F(ToneStackRedesign, SamePositionsKeepCoefficients) {
  for (int i = 0; i < 3; ++i) run(base);
  EXPECT_EQ(t.B1, kSentinel);
}

TEST_F(ToneStackRedesign, SmallestChangeOfAnyPotRedesigns) {
  for (int knob = 0; knob < 4; ++knob) {
    Knobs p = base;
    double* v[] = {&p.presence, &p.high, &p.mid, &p.low};
    *v[knob] = std::nextafter(*v[knob], 1.0);
    t.B1 = kSentinel;
    run(p);
    EXPECT_NE(t.B1, kSentinel) << "knob " << knob;
    run(base);  // back, which redesigns again
    EXPECT_NE(t.B1, kSentinel);
  }
}

TEST_F(ToneStackRedesign, SetupForcesTheNextDesign) {
  t.setup(kInstances[0].C1, kC2, kC3, kC4, kR1, kR2, kR3, kR4, kInstances[0].R5,
          kInstances[0].R6, kR7, 176400.0);
  t.B1 = kSentinel;
  run(base);
  EXPECT_NE(t.B1, kSentinel);
}

// The states carry over a redesign: a minimal knob move mid-signal leaves the
// output continuous. The bound is the rounding of the slightly different
// coefficients (observed ~1e-7); a reset of the states would show an error of
// the order of the signal (0.1 and more).
TEST(ToneStack, StatesCarryOverRedesign) {
  PresenceToneStack moved = makeStack(kInstances[0], 176400.0);
  PresenceToneStack steady = makeStack(kInstances[0], 176400.0);
  const double nudged = std::nextafter(0.5, 1.0);
  double worst = 0.0;
  for (int n = 0; n < 20000; ++n) {
    double a = std::sin(0.01 * n) + 0.5;
    double b = a;
    moved.process(n < 10000 ? 0.5 : nudged, 0.5, 0.5, 0.5, &a);
    steady.process(0.5, 0.5, 0.5, 0.5, &b);
    worst = std::max(worst, std::abs(a - b));
  }
  EXPECT_LT(worst, 1e-5);
}

// Pot positions from outside 0..1 act as the nearest end stop, NaN as 0; the
// output is then identical to that of the mapped position.
struct BadKnob {
  const char* name;
  int knob;
  double value, mappedTo;
};

class ToneStackBadKnob : public ::testing::TestWithParam<BadKnob> {};

TEST_P(ToneStackBadKnob, ActsAsMappedPosition) {
  const BadKnob c = GetParam();
  PresenceToneStack bad = makeStack(kInstances[3], 176400.0);
  PresenceToneStack good = makeStack(kInstances[3], 176400.0);
  Knobs pb{0.4, 0.6, 0.3, 0.7};
  Knobs pg = pb;
  double* vb[] = {&pb.presence, &pb.high, &pb.mid, &pb.low};
  double* vg[] = {&pg.presence, &pg.high, &pg.mid, &pg.low};
  *vb[c.knob] = c.value;
  *vg[c.knob] = c.mappedTo;
  for (int n = 0; n < 2000; ++n) {
    double a = std::sin(0.03 * n);
    double b = a;
    bad.process(pb.presence, pb.high, pb.mid, pb.low, &a);
    good.process(pg.presence, pg.high, pg.mid, pg.low, &b);
    ASSERT_TRUE(std::isfinite(a));
    ASSERT_EQ(a, b) << "sample " << n;
  }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Cases, ToneStackBadKnob,
                         ::testing::Values(BadKnob{"PresenceNaN", 0, kNaN, 0.0},
                                           BadKnob{"HighPlusInf", 1, kInf, 1.0},
                                           BadKnob{"MidMinusInf", 2, -kInf, 0.0},
                                           BadKnob{"LowAboveOne", 3, 1.5, 1.0},
                                           BadKnob{"LowNegative", 3, -0.5, 0.0},
                                           BadKnob{"HighNaN", 1, kNaN, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A non-finite sample gives 0 and leaves the filter as freshly set up, so the
// following output equals a fresh instance's.
class ToneStackBadSample : public ::testing::TestWithParam<double> {};

TEST_P(ToneStackBadSample, RecoversToFreshState) {
  PresenceToneStack hit = makeStack(kInstances[0], 176400.0);
  PresenceToneStack fresh = makeStack(kInstances[0], 176400.0);
  for (int n = 0; n < 500; ++n) {
    double x = std::sin(0.02 * n);
    hit.process(0.5, 0.5, 0.5, 0.5, &x);
  }
  double bad = GetParam();
  hit.process(0.5, 0.5, 0.5, 0.5, &bad);
  EXPECT_EQ(bad, 0.0);
  for (int n = 0; n < 2000; ++n) {
    double a = std::cos(0.05 * n);
    double b = a;
    hit.process(0.5, 0.5, 0.5, 0.5, &a);
    fresh.process(0.5, 0.5, 0.5, 0.5, &b);
    ASSERT_EQ(a, b) << "sample " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ToneStackBadSample,
                         ::testing::Values(kNaN, kInf, -kInf));

// A rate that is zero, negative or not finite designs as the fallback rate.
class ToneStackBadRate : public ::testing::TestWithParam<double> {};

TEST_P(ToneStackBadRate, DesignsAtFallbackRate) {
  PresenceToneStack bad = makeStack(kInstances[0], GetParam());
  PresenceToneStack good = makeStack(kInstances[0], kFallbackRate);
  for (int n = 0; n < 1000; ++n) {
    double a = std::sin(0.02 * n);
    double b = a;
    bad.process(0.5, 0.5, 0.5, 0.5, &a);
    good.process(0.5, 0.5, 0.5, 0.5, &b);
    ASSERT_EQ(a, b);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ToneStackBadRate, ::testing::Values(0.0, -44100.0, kNaN, kInf));

}  // namespace
