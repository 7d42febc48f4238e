// Gorvane's processing through the effect: the amplifier reaches the mix
// through the cabinets after the block and the delay, with the pans, the
// cross-feed, the phase and the filters of the output mix; mono against
// stereo; silence without a cabinet; bad values and samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "amp_reference.h"
#include "gorvane_test_support.h"

namespace {

using gorvane_test::GorvaneProbe;
using gorvane_test::Stereo;
namespace gp = gorvane_param;

struct Setting {
  int index;
  float value;
};

// The reference amplifier's output for a run in host calls of `call` frames.
std::vector<double> referenceAmp(const std::vector<float>& in, double rate, int factor, int side, int call) {
  amp_ref::Amp amp(rate, factor, side);
  const amp_ref::Knobs knobs;  // the "Init" program
  std::vector<double> out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const int inCall = static_cast<int>(i % static_cast<std::size_t>(call));
    const int callFrames = static_cast<int>(std::min<std::size_t>(call, in.size() - (i - inCall)));
    out[i] = amp.run(static_cast<double>(in[i]) + amp_ref::testTone(inCall, callFrames, rate, factor), knobs);
  }
  return out;
}

// y[i] = a·x[i − delay] (0 before), checked to tol of the peak.
void expectDelayed(const std::vector<float>& y, const std::vector<double>& x, double a, int delay,
                   const std::string& what) {
  double peak = 0.0, worst = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double e = i >= static_cast<std::size_t>(delay) ? a * x[i - static_cast<std::size_t>(delay)] : 0.0;
    peak = std::max(peak, std::fabs(e));
    worst = std::max(worst, std::fabs(y[i] - e));
  }
  EXPECT_GT(peak, 1e-3) << what;
  // Float output and the transforms' rounding.
  EXPECT_LE(worst, 1e-5 * peak) << what;
}

std::unique_ptr<GorvaneProbe> makeEffect(float rate, bool highQ, std::initializer_list<Setting> settings,
                                         bool cab1 = true, bool cab2 = true) {
  auto g = std::make_unique<GorvaneProbe>();
  g->setSampleRate(rate);
  g->setParameter(gp::kLowHighQ, highQ ? 1.0f : 0.0f);
  const auto unit = gorvane_test::unitSpectrum(g->fftSizeValue());
  if (cab1) g->setCabSpectrumForTest(0, unit.data(), static_cast<int>(unit.size()));
  if (cab2) g->setCabSpectrumForTest(1, unit.data(), static_cast<int>(unit.size()));
  for (const Setting& s : settings) g->setParameter(s.index, s.value);
  return g;
}

struct RateCase {
  float rate;
  bool highQ;
  int factor;
};

class GorvaneUnitCabinet : public ::testing::TestWithParam<RateCase> {};

TEST_P(GorvaneUnitCabinet, MonoAndStereoDelayTheAmpByTheBlockAndOne) {
  const RateCase c = GetParam();
  const int call = 128;
  const std::size_t frames = 2600;
  const auto inL = gorvane_test::sine(frames, 440, 0.3, c.rate);
  const auto inR = gorvane_test::sine(frames, 660, 0.2, c.rate);
  const auto ampL = referenceAmp(inL, c.rate, c.factor, 0, call);
  const auto ampR = referenceAmp(inR, c.rate, c.factor, 1, call);
  {
    auto g = makeEffect(c.rate, c.highQ,
                        {{gp::kPan1, 0.5f}, {gp::kVolume1, 1.0f}, {gp::kVolume, 0.2f}, {gp::kBypass2, 0.0f}});
    const int k = g->blockLengthValue();
    const Stereo out = gorvane_test::run(*g, inL, inR, call);
    expectDelayed(out.left, ampL, 0.5, k + 1, "mono left");
    // The right input is not heard in mono.
    EXPECT_EQ(out.left, out.right);
  }
  {
    auto g = makeEffect(c.rate, c.highQ,
                        {{gp::kMonoStereo, 1.0f}, {gp::kVolume1, 1.0f}, {gp::kVolume2, 1.0f}, {gp::kVolume, 0.2f}});
    const int k = g->blockLengthValue();
    const Stereo out = gorvane_test::run(*g, inL, inR, call);
    expectDelayed(out.left, ampL, 1.0, k + 1, "stereo left");
    expectDelayed(out.right, ampR, 1.0, k + 1, "stereo right");
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, GorvaneUnitCabinet,
                         ::testing::Values(RateCase{44100, false, 4}, RateCase{44100, true, 8},
                                           RateCase{96000, false, 2}, RateCase{50000, true, 4}));

TEST(GorvaneOutputMix, CrossFeedPansAndPhase) {
  const int call = 256;
  const std::size_t frames = 2000;
  const auto inL = gorvane_test::sine(frames, 440, 0.3, 44100);
  const auto inR = gorvane_test::sine(frames, 300, 0.25, 44100);
  const auto ampL = referenceAmp(inL, 44100, 4, 0, call);
  const auto ampR = referenceAmp(inR, 44100, 4, 1, call);
  {
    // Stereo, cross-feed 0.5 (not yet a link), cabinet 2 inverted at 0.4:
    // left 1·aL + 0.5·(−0.4)·aL, right −0.4·aR + 0.5·1·aR.
    auto g = makeEffect(44100, false,
                        {{gp::kMonoStereo, 1.0f}, {gp::kLink, 0.5f}, {gp::kVolume1, 1.0f}, {gp::kVolume2, 0.4f},
                         {gp::kPhase2, 0.5f}, {gp::kVolume, 0.2f}});
    const Stereo out = gorvane_test::run(*g, inL, inR, call);
    expectDelayed(out.left, ampL, 1.0 - 0.5 * 0.4, 201, "cross-fed left");
    expectDelayed(out.right, ampR, -0.4 + 0.5, 201, "cross-fed right");
  }
  {
    // Mono: cabinet 1 inverted, a quarter to the right, output gain 5 × 0.4.
    auto g = makeEffect(44100, false,
                        {{gp::kPan1, 0.25f}, {gp::kVolume1, 0.5f}, {gp::kPhase1, 1.0f}, {gp::kVolume, 0.4f},
                         {gp::kBypass2, 0.0f}});
    const Stereo out = gorvane_test::run(*g, inL, inR, call);
    expectDelayed(out.left, ampL, -2.0 * 0.75 * 0.5, 201, "mono left");
    expectDelayed(out.right, ampL, -2.0 * 0.25 * 0.5, 201, "mono right");
  }
}

TEST(GorvaneOutputMix, DelayParameterAddsItsSamples) {
  const std::size_t frames = 2000;
  const auto in = gorvane_test::sine(frames, 440, 0.3, 44100);
  const auto amp = referenceAmp(in, 44100, 4, 0, 100);
  for (const auto& [v, samples] : {std::pair{0.0f, 1}, std::pair{1.0f / 220, 1}, std::pair{0.5f, 110},
                                   std::pair{1.0f, 220}}) {
    auto g = makeEffect(44100, false,
                        {{gp::kPan1, 0.5f}, {gp::kVolume1, 1.0f}, {gp::kVolume, 0.2f}, {gp::kBypass2, 0.0f},
                         {gp::kDelay1, v}});
    const Stereo out = gorvane_test::run(*g, in, in, 100);
    expectDelayed(out.left, amp, 0.5, 200 + samples, "delay " + std::to_string(v));
  }
}

TEST(GorvaneOutputMix, CabinetFiltersFollowTheirKnobsAfterADesign) {
  const int call = 64;
  const std::size_t frames = 3000;
  const auto inL = gorvane_test::sine(frames, 3000, 0.3, 44100);
  const auto inR = gorvane_test::sine(frames, 5000, 0.3, 44100);
  // Set before a "LowQ/HighQ" switch, whose design sets the sections up at
  // 10 kHz and 10 Hz: they must still run at the knobs' frequencies.
  auto g = makeEffect(44100, false,
                      {{gp::kMonoStereo, 1.0f}, {gp::kVolume1, 1.0f}, {gp::kVolume2, 1.0f}, {gp::kVolume, 0.2f},
                       {gp::kFreqLp2, 0.5f}, {gp::kFreqHp1, 0.2f}});
  g->setParameter(gp::kLowHighQ, 1.0f);
  const Stereo out = gorvane_test::run(*g, inL, inR, call);
  auto ampL = referenceAmp(inL, 44100, 8, 0, call);
  auto ampR = referenceAmp(inR, 44100, 8, 1, call);
  amp_ref::Section high = amp_ref::Section::highPass(10 + 990 * 0.2f, 0.7, 44100, 0.0);
  amp_ref::Section low = amp_ref::Section::lowPass(1000 + 11000 * 0.5, 0.7, 44100);
  for (double& x : ampL) x = high.run(x);
  for (double& x : ampR) x = low.run(x);
  expectDelayed(out.left, ampL, 1.0, 201, "cabinet 1 high-passed at 208 Hz");
  expectDelayed(out.right, ampR, 1.0, 201, "cabinet 2 low-passed at 6.5 kHz");
}

TEST(GorvaneOutputMix, ARefreshLeavesTheAmplifierAndFiltersRunning) {
  // Only a sample-rate design resets the sections; refreshing the empty
  // cabinet 2 between two calls must not change what cabinet 1 plays.
  const auto in = gorvane_test::sine(3000, 500, 0.4, 44100);
  auto a = makeEffect(44100, false, {{gp::kFreqLp1, 0.3f}}, true, false);
  auto b = makeEffect(44100, false, {{gp::kFreqLp1, 0.3f}}, true, false);
  const std::vector<float> first(in.begin(), in.begin() + 1500), second(in.begin() + 1500, in.end());
  gorvane_test::run(*a, first, first, 128);
  gorvane_test::run(*b, first, first, 128);
  b->setParameter(gp::kCabRefresh2, 1.0f);
  const Stereo outA = gorvane_test::run(*a, second, second, 128);
  const Stereo outB = gorvane_test::run(*b, second, second, 128);
  EXPECT_EQ(outA.left, outB.left);
  EXPECT_EQ(outA.right, outB.right);
}

TEST(GorvaneOutputMix, ARateChangeAfterAChunkKeepsTheCabinetsPlaying) {
  // Hosts often restore the project before they set the rate.
  for (float rate : {48000.0f, 96000.0f, 44100.0f}) {
    GorvaneProbe g;
    void* data = nullptr;
    const VstInt32 size = g.getChunk(&data, true);
    std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
    GorvaneProgram r;
    std::memcpy(&r, chunk.data(), sizeof r);
    std::strcpy(r.cabName[0], "Two");
    r.impulseRate = 44100.0f;
    r.impulseLength[0] = 2;
    r.impulse[0][0] = 1.0;
    r.impulse[0][1] = 0.5;
    for (int k = 0; k <= 1024; ++k) r.spectrum[0][k] = 1.0 + 0.5 * std::cos(2 * M_PI * k / 2048.0);
    for (int k = 1; k < 1024; ++k) r.spectrum[0][1024 + k] = 0.5 * std::sin(2 * M_PI * k / 2048.0);
    std::memcpy(chunk.data(), &r, sizeof r);
    ASSERT_EQ(g.setChunk(chunk.data(), size, true), 1);
    g.setSampleRate(rate);
    EXPECT_EQ(g.cabLoaded(0), 1);
    const auto in = gorvane_test::sine(3000, 440, 0.3, rate);
    const Stereo out = gorvane_test::run(g, in, in, 256);
    double energy = 0.0;
    for (float v : out.left) energy += static_cast<double>(v) * v;
    EXPECT_GT(energy, 1e-3) << rate;
  }
}

TEST(GorvaneOutputMix, SilentWithoutCabinetsBypassOrVolume) {
  const auto loud = gorvane_test::sine(1500, 200, 5.0, 44100);
  {
    GorvaneProbe g;  // "Init": no cabinet loaded
    g.setParameter(gp::kMonoStereo, 1.0f);
    const Stereo out = gorvane_test::run(g, loud, loud, 333);
    for (std::size_t i = 0; i < out.left.size(); ++i) ASSERT_TRUE(out.left[i] == 0.0f && out.right[i] == 0.0f) << i;
  }
  {
    auto g = makeEffect(44100, false, {{gp::kVolume, 0.0f}});
    const Stereo out = gorvane_test::run(*g, loud, loud, 333);
    for (std::size_t i = 0; i < out.left.size(); ++i) ASSERT_TRUE(out.left[i] == 0.0f && out.right[i] == 0.0f) << i;
  }
  {
    // Both switched off: silent one frame later (delay 0 delays by one).
    auto g = makeEffect(44100, false, {});
    gorvane_test::run(*g, loud, loud, 256);
    g->setParameter(gp::kBypass1, 0.0f);
    g->setParameter(gp::kBypass2, 0.49f);
    const Stereo out = gorvane_test::run(*g, loud, loud, 256);
    for (std::size_t i = 1; i < out.left.size(); ++i) ASSERT_TRUE(out.left[i] == 0.0f && out.right[i] == 0.0f) << i;
  }
}

TEST(GorvaneOutputMix, AClearSilencesTheCabinetsUntilTheirRefresh) {
  // A program change clears every cabinet, then refreshes them: a call that
  // adopts the clear alone must play nothing, not the impulse before it.
  const auto loud = gorvane_test::sine(3000, 200, 0.5, 44100);
  auto g = makeEffect(44100, false, {});
  const Stereo before = gorvane_test::run(*g, loud, loud, 256);
  ASSERT_NE(before.left.back(), 0.0f);
  g->requestClearAll();
  const Stereo out = gorvane_test::run(*g, loud, loud, 256);
  for (std::size_t i = 0; i < out.left.size(); ++i) ASSERT_TRUE(out.left[i] == 0.0f && out.right[i] == 0.0f) << i;
  // The refresh takes the prepared impulse, which the clear left alone.
  g->setParameter(gp::kCabRefresh1, 1.0f);
  const Stereo after = gorvane_test::run(*g, loud, loud, 256);
  EXPECT_NE(after.left.back(), 0.0f);
}

// Packed spectrum of h at length n, by direct DFT.
std::vector<double> packedSpectrum(const std::vector<double>& h, int n) {
  std::vector<double> s(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k <= n / 2; ++k) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
      const double a = 2 * M_PI * static_cast<double>((static_cast<std::size_t>(k) * i) % n) / n;
      re += h[i] * std::cos(a);
      im += h[i] * std::sin(a);
    }
    s[static_cast<std::size_t>(k)] = re;
    if (k > 0 && k < n / 2) s[static_cast<std::size_t>(n / 2 + k)] = im;
  }
  return s;
}

TEST(GorvaneOutputMix, MonoLeavesNoStaleTailOnTheRight) {
  // A long decaying impulse, so every block leaves a tail in the overlap.
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> h(1000);
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = noise(rng) * std::exp(-static_cast<double>(i) / 400.0) * 0.1;
  auto g = std::make_unique<GorvaneProbe>();
  const auto spectrum = packedSpectrum(h, 2048);
  g->setCabSpectrumForTest(1, spectrum.data(), static_cast<int>(spectrum.size()));
  g->setParameter(gp::kBypass1, 0.0f);
  g->setParameter(gp::kMonoStereo, 1.0f);
  const auto loud = gorvane_test::sine(3000, 150, 1.0, 44100);
  const std::vector<float> silence(3000, 0.0f);
  gorvane_test::run(*g, silence, loud, 256);
  auto maxAbs = [](const double* b) {
    double m = 0.0;
    for (int i = 0; i < 2048; ++i) m = std::max(m, std::fabs(b[i]));
    return m;
  };
  ASSERT_GT(maxAbs(g->cabSlot(1, 1).overlap()), 1e-3);
  // Switched to mono while the right side still has a tail to play: after
  // the next block the right side holds nothing that a switch back to
  // stereo would play as a burst.
  g->setParameter(gp::kMonoStereo, 0.0f);
  gorvane_test::run(*g, loud, loud, 256);
  EXPECT_EQ(maxAbs(g->cabSlot(1, 1).overlap()), 0.0);
  EXPECT_EQ(maxAbs(g->cabSlot(1, 1).output()), 0.0);
  EXPECT_GT(maxAbs(g->cabSlot(1, 0).overlap()), 1e-3);
}

TEST(GorvaneBadInput, KnobValuesAndSamplesNeverLeaveTheRange) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, -5.0f, 5.0f};
  auto in = gorvane_test::sine(700, 300, 0.5, 44100);
  in[10] = std::numeric_limits<float>::quiet_NaN();
  in[20] = std::numeric_limits<float>::infinity();
  in[30] = 1e30f;
  for (int index = 0; index < 33; ++index) {
    if (index == gp::kLoad1 || index == gp::kLoad2) continue;
    for (float v : bad) {
      auto g = makeEffect(44100, false, {{gp::kMonoStereo, 1.0f}});
      g->setParameter(gp::kDelay1, 0.5f);
      g->setParameter(index, v);
      const Stereo out = gorvane_test::run(*g, in, in, 97);
      for (std::size_t i = 0; i < out.left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]))
            << "index " << index << " value " << v << " frame " << i;
      }
      EXPECT_LE(g->cabDelayLength(0), g->maxDelayValue());
    }
  }
}

TEST(GorvaneBadInput, ZeroFramesIsANoOp) {
  auto g = makeEffect(44100, false, {});
  const int pos = g->blockPosValue();
  float l = 1.0f, r = 2.0f, ol = 3.0f, orr = 4.0f;
  float* in[2] = {&l, &r};
  float* out[2] = {&ol, &orr};
  g->processReplacing(in, out, 0);
  g->processReplacing(in, out, -5);
  EXPECT_EQ(ol, 3.0f);
  EXPECT_EQ(orr, 4.0f);
  EXPECT_EQ(g->blockPosValue(), pos);
}

}  // namespace
