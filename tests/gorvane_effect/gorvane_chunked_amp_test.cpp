// The effect's chunked, laned amplifier against a per-sample composition of
// the tested blocks: each host frame through amplify (one channel's cascade
// of half-band stages and chain, one sample at a time). The effect is
// driven through its descriptor as a host does, with host blocks of random
// sizes, knob changes between blocks, silent blocks (the test tone alone),
// LowQ/HighQ switches and samples that reach the clips and the recovery
// paths; what the amplifier hands the cabinets (their input blocks) must
// equal the reference bit for bit at 2x, 4x and 8x, mono and stereo, in
// both channels, in the baseline build and the AVX build.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gorvane_test_support.h"

using namespace gorvane_test;

namespace {

struct Case {
  int factor;
  bool stereo, lead, boost, avx;
};

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (bool avx : {false, true})
    for (int factor : {2, 4, 8})
      for (bool stereo : {false, true})
        for (int voicing = 0; voicing < 3; ++voicing)
          cases.push_back({factor, stereo, voicing > 0, voicing == 2, avx});
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return std::to_string(c.factor) + "x" + (c.stereo ? "Stereo" : "Mono") +
         (c.lead ? (c.boost ? "LeadBoost" : "Lead") : "Clean") + (c.avx ? "Avx" : "Baseline");
}

// Rate and LowQ/HighQ that give each factor.
float rateFor(int factor) { return factor == 2 ? 96000.0f : 44100.0f; }
float highQFor(int factor) { return factor == 8 ? 1.0f : 0.0f; }

// The states a channel's cascade carries from frame to frame.
std::vector<double> statesOf(const AmpChannel& ch) {
  std::vector<double> v;
  for (const TriodeStage& t : ch.stages)
    for (double x : {t.Ip, t.Ig, t.Vg, t.Vk, t.Vp, t.out}) v.push_back(x);
  for (float x : ch.up12.xHist) v.push_back(x);
  for (float x : ch.up4.yHist) v.push_back(x);
  for (float x : ch.down8.yHist) v.push_back(x);
  for (float x : ch.down12.xHist) v.push_back(x);
  return v;
}

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

class GorvaneChunkedAmp : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(GorvaneChunkedAmp, EqualsThePerSampleCascadeBitForBit) {
  const Case& c = GetParam();
  if (c.avx && !ampAvxAvailable()) GTEST_SKIP() << "no AVX on this machine";
  GorvaneProbe fx;
  fx.useAvxAmp(c.avx);
  AEffect* e = fx.getAeffect();
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rateFor(c.factor));
  e->setParameter(e, gp::kLowHighQ, highQFor(c.factor));
  e->setParameter(e, gp::kMonoStereo, c.stereo ? 1.0f : 0.0f);
  e->setParameter(e, gp::kChannel, c.lead ? 1.0f : 0.0f);
  e->setParameter(e, gp::kQtvBoost, c.boost ? 1.0f : 0.0f);
  e->setParameter(e, gp::kDrive1, 0.8f);
  fx.adoptNow();
  ASSERT_EQ(fx.audioOversampling(), c.factor);
  const int blockLength = fx.audioBlockLength();
  ASSERT_GT(blockLength, 0);

  // The reference starts from the effect's adopted objects (and again
  // after the design the LowQ/HighQ switch below brings).
  AmpChannel refChannel[2] = {fx.ampChannel(0), fx.ampChannel(1)};
  AmpFilters refFilters[2] = {fx.ampFiltersOf(0), fx.ampFiltersOf(1)};
  const std::vector<double> rightBefore = statesOf(fx.ampChannel(1));
  double period = fx.activeDesign().period;
  double overRate = fx.activeDesign().overRate;
  int factor = c.factor;
  float highQ = highQFor(c.factor);

  std::mt19937 rng(300 + 10 * c.factor + (c.stereo ? 5 : 0) + (c.lead ? 1 : 0) + (c.boost ? 2 : 0));
  std::uniform_int_distribution<int> blockSize(1, blockLength);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const int knobs[] = {gp::kInput, gp::kDrive1, gp::kMixPls, gp::kLow, gp::kMid, gp::kHigh, gp::kContour, gp::kPowerAmp};
  int done = 0;
  for (int block = 0; done < 6000; ++block) {
    const int n = blockSize(rng);
    std::vector<float> inL(n), inR(n), outL(n), outR(n);
    // Loud in places: the grid conduction, the soft clip and the shaper's
    // clamps all act.
    // Silent in others, where the test tone is all the chain hears.
    const float level = block % 3 == 0 ? 30.0f : block % 5 == 2 ? 0.0f : 0.3f;
    for (int i = 0; i < n; ++i) {
      inL[i] = level * (2 * unit(rng) - 1);
      inR[i] = level * (2 * unit(rng) - 1);
    }
    if (block == 4) inL[n / 2] = std::numeric_limits<float>::quiet_NaN();
    if (block == 6) inR[0] = std::numeric_limits<float>::infinity();
    if (block == 8) inL[n - 1] = -std::numeric_limits<float>::infinity();

    const AmpSettings s = AmpSettings::from(
        e->getParameter(e, gp::kInput), e->getParameter(e, gp::kLow), e->getParameter(e, gp::kMid),
        e->getParameter(e, gp::kHigh), e->getParameter(e, gp::kContour), e->getParameter(e, gp::kPowerAmp),
        e->getParameter(e, gp::kDrive1), e->getParameter(e, gp::kMixPls), c.lead, c.boost);
    const int pos0 = fx.blockPosValue();
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    e->processReplacing(e, in, out, n);

    for (int i = 0; i < n; ++i) {
      // The test tone: 1e-10 at 1000 × the filter constant rad/s, counted
      // down to 0 at the call's last frame.
      const double tone = 1e-10 * std::sin(1000.0 * 6.28319304 * period * static_cast<double>(n - 1 - i));
      const float yl = amplify(refChannel[0], refFilters[0], s, factor, overRate, static_cast<double>(inL[i]) + tone);
      const float yr = c.stereo
                           ? amplify(refChannel[1], refFilters[1], s, factor, overRate, static_cast<double>(inR[i]) + tone)
                           : yl;
      const int pos = (pos0 + i) % blockLength;
      ASSERT_EQ(bitsOf(fx.inputBlockOf(0)[pos]), bitsOf(yl)) << "block " << block << " frame " << i;
      ASSERT_EQ(bitsOf(fx.inputBlockOf(1)[pos]), bitsOf(yr)) << "block " << block << " frame " << i;
    }
    done += n;
    if (block % 3 == 1) e->setParameter(e, knobs[rng() % 8], unit(rng));
    if (block % 8 == 7) {
      // Another factor and tone step: a fresh design, taken with one frame.
      highQ = 1.0f - highQ;
      e->setParameter(e, gp::kLowHighQ, highQ);
      fx.adoptNow();
      ASSERT_NE(fx.audioOversampling(), factor);
      for (int side = 0; side < 2; ++side) {
        refChannel[side] = fx.ampChannel(side);
        refFilters[side] = fx.ampFiltersOf(side);
      }
      period = fx.activeDesign().period;
      overRate = fx.activeDesign().overRate;
      factor = fx.audioOversampling();
    }
  }
  // Mono leaves the right channel's cascade where it was.
  if (c.stereo) {
    EXPECT_NE(statesOf(fx.ampChannel(1)), rightBefore);
  } else {
    EXPECT_EQ(statesOf(fx.ampChannel(1)), rightBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFactorWidthAndChannel, GorvaneChunkedAmp, ::testing::ValuesIn(allCases()), caseName);
