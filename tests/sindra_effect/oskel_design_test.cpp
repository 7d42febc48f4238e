// Sindra's sample-rate design at the host rates and factors: the designed
// responses against closed forms, identical blocks, repeatability, rates
// that cannot be used.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <utility>

#include "amp/polyphase_halfband.h"
#include "oskel_probe.h"

using namespace sindra_test;

namespace {

using cd = std::complex<double>;
constexpr double kTwoPi = 6.28319304;  // the family's filter constant

// A Biquad record's response at angle w (radians per sample).
cd response(const Biquad& r, double w) {
  const cd z1 = std::polar(1.0, -w);
  const cd z2 = z1 * z1;
  return (r.b0 + r.b1 * z1 + r.b2 * z2) / (1.0 / r.norm + r.a1 * z1 + r.a2 * z2);
}

struct Designed {
  float hostRate;
  int factor;
};

class OskelDesignAtRate : public ::testing::TestWithParam<Designed> {
 protected:
  void SetUp() override {
    fx.setParameter(11, factorValueOf(GetParam().factor));
    fx.setSampleRate(GetParam().hostRate);
    Block none(0);
    none.run(fx);  // adopts the published design
    R = static_cast<double>(GetParam().factor) * GetParam().hostRate;
  }
  OskelProbe fx;
  double R = 0;
};

}  // namespace

TEST_P(OskelDesignAtRate, RateAndPeriod) {
  EXPECT_EQ(fx.factorInUse(), GetParam().factor);
  EXPECT_DOUBLE_EQ(fx.rateInUse(), R);
  EXPECT_DOUBLE_EQ(fx.periodInUse(), 1.0 / R);
  EXPECT_EQ(fx.redesignPending(), 0);
}

TEST_P(OskelDesignAtRate, FixedSectionsHaveTheirCircuitsGains) {
  const ChannelFilters& f = fx.leftBlock().filters;
  // Shelves: R2 / (R1 + R2) at DC, towards 1 at high frequencies.
  const struct {
    const Biquad* s;
    double R1, R2;
  } shelves[] = {{&f.shelfRedRaw, 149289, 100000},         {&f.shelfRedVintage, 10000, 100000},
                 {&f.shelfRedModern, 137137, 100000},      {&f.shelfOrangeRaw, 216228, 80000},
                 {&f.shelfOrangeVintage1, 78062, 100000},  {&f.shelfOrangeVintage2, 30000, 100000},
                 {&f.shelfOrangeModern1, 130000, 100000},  {&f.shelfOrangeModern2, 35000, 100000}};
  for (const auto& sh : shelves) {
    EXPECT_NEAR(std::abs(response(*sh.s, 0.0)), sh.R2 / (sh.R1 + sh.R2), 1e-12);
    EXPECT_GT(std::abs(response(*sh.s, 3.0)), std::abs(response(*sh.s, 0.01)));
    EXPECT_EQ(sh.s->a2, 0.0);
    EXPECT_EQ(sh.s->b2, 0.0);
  }
  // Fixed peaks: g at the centre, 1 at DC and at Nyquist.
  const struct {
    const PeakingEq* p;
    double hz, g;
  } peaks[] = {{&f.peakRedRaw, 550, 1.585}, {&f.peakRedVintage, 500, 1.585},
               {&f.peakOrangeRaw, 700, 1.413}, {&f.peakOrangeVintage, 640, 1.259}};
  for (const auto& pk : peaks) {
    const double w = pk.hz * kTwoPi / R;
    EXPECT_NEAR(std::abs(response(pk.p->filter, w)), pk.g, 1e-9) << pk.hz;
    EXPECT_NEAR(std::abs(response(pk.p->filter, 0.0)), 1.0, 1e-9);
    EXPECT_NEAR(std::abs(response(pk.p->filter, M_PI)), 1.0, 1e-9);
  }
  // Output high-pass, 60 Hz, Q 0.7: 0 at DC, Q at the corner (pre-warped), 1 at Nyquist.
  EXPECT_NEAR(std::abs(response(f.outputHighPass, 0.0)), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(response(f.outputHighPass, 60 * kTwoPi / R)), 0.7, 1e-9);
  EXPECT_NEAR(std::abs(response(f.outputHighPass, M_PI)), 1.0, 1e-9);
  // Inductor section: 1 at DC, R2 / (R1 + R2) at Nyquist (bilinear maps s = inf to z = -1).
  const InductorSection& ind = f.inductorSection;
  EXPECT_NEAR(ind.norm * (ind.b0 + ind.b1) / (1 + ind.norm * ind.a1), 1.0, 1e-9);
  EXPECT_NEAR(ind.norm * (ind.b0 - ind.b1) / (1 - ind.norm * ind.a1), 100000.0 / 180000.0, 1e-9);
  // One-pole low-passes: backward Euler of tau, unity at DC.
  const double T = 1.0 / R;
  const struct {
    const OnePoleLowPass* lp;
    double tau;
  } lows[] = {{&f.lowPassA, 7.125e-5}, {&f.lowPassB, 4.8e-5}, {&f.lowPassC, 4.5e-5}};
  for (const auto& l : lows) {
    EXPECT_NEAR(l.lp->a, 1.0 - l.tau / (l.tau + T), 1e-15);
    EXPECT_EQ(l.lp->a + l.lp->oneMinusA, 1.0);
    EXPECT_EQ(l.lp->state, 0.0);
  }
  // Coupling high-passes: pole RC / (RC + T), input states at the operating points.
  EXPECT_NEAR(f.couplingHp1.coef, 1.0 / (1.0 + T / 0.030000000000000002), 1e-15);
  EXPECT_NEAR(f.couplingHp2.coef, 1.0 / (1.0 + T / 0.00737), 1e-15);
  EXPECT_NEAR(f.couplingHp3.coef, 1.0 / (1.0 + T / 0.0159), 1e-15);
  EXPECT_EQ(f.couplingHp1.xPrev, fx.points().v2);
  EXPECT_EQ(f.couplingHp2.xPrev, 0.0);
  EXPECT_EQ(f.couplingHp3.xPrev, fx.points().v3);
  RcHighPass hp1 = f.couplingHp1, hp3 = f.couplingHp3;
  EXPECT_EQ(hp1.step(fx.points().v2), 0.0);
  EXPECT_EQ(hp3.step(fx.points().v3), 0.0);
  // Drive networks and tone stacks at 2 R, their caches forcing a design.
  for (const PotNetwork* n : {&f.driveRaw, &f.driveVintageModern}) {
    EXPECT_DOUBLE_EQ(n->c, 2 * R);
    EXPECT_EQ(n->cachedPot, 10.0);
    EXPECT_EQ(n->x1, fx.points().v1);
    EXPECT_EQ(n->x4, fx.points().v1);
  }
  for (const PresenceToneStack* t : {&f.toneRedModern, &f.toneRedRawVintage, &f.toneOrangeRawVintage, &f.toneOrangeModern}) {
    EXPECT_DOUBLE_EQ(t->c, 2 * R);
    EXPECT_EQ(t->cachedLow, 10.0);
  }
  EXPECT_EQ(f.toneRedRawVintage.C1, 6.8e-10);
  EXPECT_EQ(f.toneOrangeModern.C1, 3e-10);
  EXPECT_EQ(f.toneOrangeModern.R5, 33000);
  EXPECT_EQ(f.toneRedModern.R6, 100000);
}

TEST_P(OskelDesignAtRate, StagesGetTheRateAndTheConvertersTheirSets) {
  for (const ChannelBlock* b : {&std::as_const(fx).leftBlock(), &fx.rightBlock()}) {
    for (const TriodeStage* s : {&b->stageV1, &b->stageV2, &b->stageV3}) {
      // 1 / (Ck R + 1 / Rk), the cathode coefficient's other form.
      const double expected = 1.0 / (2.2e-6 * R + 1.0 / 1820.0);
      EXPECT_NEAR(s->kc, expected, 1e-14 * expected);
    }
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(b->up1.coefs[i], static_cast<float>(kHalfbandCoefs12[i]));
      EXPECT_EQ(b->down1.coefs[i], static_cast<float>(kHalfbandCoefs12[i]));
    }
    for (int i = 0; i < 4; ++i) {
      for (const PolyphaseHalfband4* h : {&b->up2, &b->down2, &b->up3, &b->down3}) {
        EXPECT_EQ(h->coefs[i], static_cast<float>(kHalfbandCoefs4[i]));
      }
    }
  }
}

TEST_P(OskelDesignAtRate, BlocksIdenticalAndDesignRepeatable) {
  const ChannelFilters first = fx.leftBlock().filters;
  EXPECT_EQ(std::memcmp(&fx.leftBlock().filters, &fx.rightBlock().filters, sizeof(ChannelFilters)), 0);
  const OskelOperatingPoints points = fx.points();
  const double v1 = fx.leftBlock().stageV1.Vp;
  fx.setSampleRate(GetParam().hostRate);
  Block none(0);
  none.run(fx);
  EXPECT_EQ(std::memcmp(&first, &fx.leftBlock().filters, sizeof(ChannelFilters)), 0);
  EXPECT_EQ(std::memcmp(&points, &fx.points(), sizeof points), 0);
  EXPECT_EQ(fx.leftBlock().stageV1.Vp, v1);
}

INSTANTIATE_TEST_SUITE_P(RatesAndFactors, OskelDesignAtRate,
                         ::testing::Values(Designed{44100, 2}, Designed{44100, 4}, Designed{44100, 8},
                                           Designed{48000, 2}, Designed{48000, 4}, Designed{48000, 8},
                                           Designed{88200, 2}, Designed{88200, 4}, Designed{88200, 8},
                                           Designed{96000, 2}, Designed{96000, 4}, Designed{96000, 8},
                                           Designed{192000, 2}, Designed{192000, 4}, Designed{192000, 8}),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.hostRate)) + "Hz_" +
                                  std::to_string(info.param.factor) + "x";
                         });

// The magnitudes the design gives at 44.1 kHz and 2x.
TEST(OskelDesignAt88k, KnownMagnitudes) {
  OskelProbe fx;
  const ChannelFilters& f = fx.leftBlock().filters;
  EXPECT_NEAR(f.lowPassA.a, 0.14, 0.005);
  EXPECT_NEAR(f.couplingHp1.coef, 1.0, 0.001);
  EXPECT_NEAR(f.couplingHp3.coef, 1.0, 0.001);
  EXPECT_NEAR(f.inductorSection.a1, -1.5e11, 0.05e11);
  EXPECT_NEAR(f.inductorSection.b0, 9.6e10, 0.05e10);
  EXPECT_NEAR(f.inductorSection.b1, -8.0e10, 0.05e10);
  // The output high-pass pre-warps its 60 Hz to K = tan(pi 60 / 88200),
  // read back from its a1 = 2 (K^2 - 1).
  EXPECT_NEAR(std::sqrt(f.outputHighPass.a1 / 2 + 1), 0.0021, 0.0001);
  EXPECT_NEAR(f.peakRedRaw.K, 0.02, 0.001);
  // The stages rest at their operating points; V3 below the limiter's knee.
  EXPECT_NEAR(fx.points().v3, 281, 5);
}

TEST(OskelDesignAt88k, UnusableRatesKeepTheDesign) {
  OskelProbe fx;
  const ChannelFilters before = fx.leftBlock().filters;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {0.0f, -44100.0f, nan, inf, -inf}) {
    fx.setSampleRate(bad);
    Block block(16);
    block.fillNoise(1, 0.5f);
    block.run(fx);
    EXPECT_DOUBLE_EQ(fx.rateInUse(), 88200.0) << bad;
    for (float v : block.outL) ASSERT_TRUE(std::isfinite(v));
  }
  EXPECT_EQ(fx.leftBlock().filters.peakRedRaw.K, before.peakRedRaw.K);
}

// Mono/Stereo and 2x/4x/8x redesign before the next sample: the block that
// follows the change equals one from an effect whose redesign ran first.
TEST(OskelDesignAt88k, FlaggedRedesignActsBeforeTheNextSample) {
  for (int index : {10, 11}) {
    OskelProbe a, b;
    Block warm(256);
    warm.fillNoise(3, 0.3f);
    warm.run(a);
    warm.run(b);
    a.setParameter(index, 1.0f);
    b.setParameter(index, 1.0f);
    b.redesignNow();
    EXPECT_EQ(b.redesignPending(), 0);
    Block x(64), y(64);
    x.fillNoise(4, 0.3f);
    y.inL = x.inL;
    y.inR = x.inR;
    x.run(a);
    y.run(b);
    EXPECT_EQ(a.redesignPending(), 0);
    EXPECT_EQ(std::memcmp(x.outL.data(), y.outL.data(), 64 * sizeof(float)), 0) << index;
    EXPECT_EQ(std::memcmp(x.outR.data(), y.outR.data(), 64 * sizeof(float)), 0) << index;
  }
  OskelProbe fx;
  fx.setParameter(11, 0.5f);
  Block one(1);
  one.run(fx);
  EXPECT_DOUBLE_EQ(fx.rateInUse(), 4 * 44100.0);
}
