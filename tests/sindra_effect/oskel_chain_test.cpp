// Sindra's amplifier chain for every channel, mode and factor: the power
// amp's small-signal gain against the voicing filters' transfer functions,
// its bounds, the preamp's paths and rest, and processReplacing's levels,
// mono, volume, bad samples and smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "oskel_probe.h"

using namespace sindra_test;

namespace {

using cd = std::complex<double>;
constexpr double kTwoPi = 6.28319304;  // the family's filter constant
constexpr double kPi = 3.141592653589793;

// The voicing filters' transfer functions, written from their definitions.
cd peakResponse(double fc, double Q, double g, double R, double w) {
  const double K = std::tan(fc * kTwoPi / R / 2);
  const double K2 = K * K;
  const cd z1 = std::polar(1.0, -w), z2 = z1 * z1;
  const cd num = (1 + g * K / Q + K2) + 2 * (K2 - 1) * z1 + (1 - g * K / Q + K2) * z2;
  const cd den = (1 + K / Q + K2) + 2 * (K2 - 1) * z1 + (1 - K / Q + K2) * z2;
  return num / den;
}
// (sC + 1/R1) / (sC + 1/R1 + 1/R2) with s = R (1 - z^-1).
cd shelfResponse(double C, double R1, double R2, double R, double w) {
  const cd s = R * (1.0 - std::polar(1.0, -w));
  return (s * C + 1 / R1) / (s * C + 1 / R1 + 1 / R2);
}

struct Voicing {
  double factor;
  double k;  // per unit of Power Amp
  cd (*response)(double R, double w, double resonanceGain);
};

Voicing voicingOf(int channel, int mode) {
  if (channel == kOskelOrange) {
    if (mode == kOskelRaw)
      return {5.95, 0.005, [](double R, double w, double) {
                return peakResponse(700, 0.85, 1.413, R, w) * shelfResponse(2.4e-10, 216228, 80000, R, w);
              }};
    if (mode == kOskelVintage)
      return {1.82, 0.0075, [](double R, double w, double) {
                return peakResponse(640, 1, 1.259, R, w) * shelfResponse(7e-9, 78062, 100000, R, w) *
                       shelfResponse(1.15e-9, 30000, 100000, R, w);
              }};
    return {2.16, 0.01, [](double R, double w, double g) {
              return peakResponse(120, 4.5, g, R, w) * shelfResponse(2.24e-9, 130000, 100000, R, w) *
                     shelfResponse(7e-10, 35000, 100000, R, w);
            }};
  }
  if (mode == kOskelRaw)
    return {3.75, 0.005, [](double R, double w, double) {
              return peakResponse(550, 0.95, 1.585, R, w) * shelfResponse(5e-10, 149289, 100000, R, w);
            }};
  if (mode == kOskelVintage)
    return {1.14, 0.0075, [](double R, double w, double) {
              return peakResponse(500, 0.7, 1.585, R, w) * shelfResponse(1e-8, 10000, 100000, R, w);
            }};
  return {1.2, 0.01, [](double R, double w, double g) {
            return peakResponse(120, 4.5, g, R, w) * shelfResponse(1.8e-9, 137137, 100000, R, w);
          }};
}

// Amplitude of the f-component of x (least squares over a whole window).
double amplitudeAt(const std::vector<double>& x, double w) {
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double s = std::sin(w * n), c = std::cos(w * n);
    ss += s * s;
    sc += s * c;
    cc += c * c;
    ys += x[n] * s;
    yc += x[n] * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det;
  const double b = (yc * ss - ys * sc) / det;
  return std::hypot(a, b);
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  return std::string(channelName(info.param.channel)) + modeName(info.param.mode) +
         std::to_string(info.param.factor) + "x";
}

class OskelChainRow : public ::testing::TestWithParam<Row> {
 protected:
  // Channel, mode and factor chosen as the editor would, the flagged
  // redesign done. The mode recalls its knob set: knobs come after.
  void choose(OskelProbe& fx) {
    fx.setParameter(1, channelValueOf(GetParam().channel));
    fx.setParameter(2, modeValueOf(GetParam().mode));
    fx.setParameter(11, factorValueOf(GetParam().factor));
    fx.redesignNow();
    ASSERT_EQ(fx.factorInUse(), GetParam().factor);
  }
};

}  // namespace

TEST_P(OskelChainRow, PowerAmpSmallSignalGainFollowsTheVoicing) {
  OskelProbe fx;
  choose(fx);
  fx.setParameter(12, 0.8f);  // Resonance gain 3.8 (acts in Modern only)
  fx.setSmoothedPowerAmp(1.0);
  const Voicing v = voicingOf(GetParam().channel, GetParam().mode);
  const double R = fx.rateInUse();
  for (double hz : {120.0, 1000.0}) {
    ChannelBlock& b = fx.leftBlock();
    const double w = 2 * kPi * hz / R;
    const double A = 1e-3;
    const int settle = static_cast<int>(0.3 * R) & ~1, window = static_cast<int>(0.1 * R) & ~1;
    std::vector<double> y;
    for (int n = 0; n < settle + window; n += 2) {
      double s0 = A * std::sin(w * n), s1 = A * std::sin(w * (n + 1));
      fx.powerStage(b, s0, s1);
      if (n >= settle) {
        y.push_back(s0);
        y.push_back(s1);
      }
    }
    const double expected = v.factor * 2 * v.k * A * std::abs(v.response(R, w, 3.8));
    EXPECT_NEAR(amplitudeAt(y, w), expected, 1e-4 * expected) << hz << " Hz";
  }
}

TEST_P(OskelChainRow, PowerAmpSaturatesWithinItsFactorAndFadesWithPowerAmp) {
  OskelProbe fx;
  choose(fx);
  const Voicing v = voicingOf(GetParam().channel, GetParam().mode);
  ChannelBlock& b = fx.leftBlock();
  fx.setSmoothedPowerAmp(1.0);
  double peak = 0;
  for (int n = 0; n < 20000; n += 2) {
    // Far past the exponent where (e - 1) / (e + 1) would turn into NaN.
    double s0 = 1e6 * std::sin(0.01 * n), s1 = 1e6 * std::sin(0.01 * (n + 1));
    fx.powerStage(b, s0, s1);
    ASSERT_TRUE(std::isfinite(s0) && std::isfinite(s1));
    peak = std::max({peak, std::fabs(s0), std::fabs(s1)});
  }
  if (GetParam().mode != kOskelModern) {
    EXPECT_LE(peak, v.factor);
  }
  EXPECT_GT(peak, 0.5 * v.factor);
  fx.setSmoothedPowerAmp(0.0);  // k = 0: sat gives exactly 0
  for (int n = 0; n < 2000; n += 2) {
    double s0 = 0.3 * std::sin(0.01 * n), s1 = 0.3 * std::sin(0.01 * (n + 1));
    fx.powerStage(b, s0, s1);
    if (GetParam().mode != kOskelModern) {
      ASSERT_EQ(s0, 0.0);
      ASSERT_EQ(s1, 0.0);
    }
  }
}

TEST_P(OskelChainRow, PreampRestsTakesItsPathAndStaysBounded) {
  OskelProbe fx;
  choose(fx);
  ChannelBlock& b = fx.leftBlock();
  // At rest a zero input stays at zero but for the rounding at the
  // operating points (found once, at 2x): a transient that decays, up to
  // about 2.4e-4 V at 8x.
  for (int n = 0; n < 4000; n += 2) {
    double s0 = 0, s1 = 0;
    fx.preamp(b, s0, s1);
    ASSERT_LT(std::fabs(s0) + std::fabs(s1), 1e-3);  // volts, beside swings of tens
  }
  const ChannelFilters before = b.filters;
  for (int n = 0; n < 4000; n += 2) {
    // Loud enough to drive the third stage into its soft limit.
    double s0 = 50 * std::sin(0.003 * n), s1 = 50 * std::sin(0.003 * (n + 1));
    fx.preamp(b, s0, s1);
    ASSERT_TRUE(std::isfinite(s0) && std::isfinite(s1));
    ASSERT_LT(std::fabs(s0), 710.0);  // the limit is 355 V before the coupling high-pass
  }
  const ChannelFilters& after = b.filters;
  const bool raw = GetParam().mode == kOskelRaw;
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  EXPECT_EQ(same(before.lowPassA, after.lowPassA), raw);
  EXPECT_EQ(same(before.lowPassB, after.lowPassB), raw);
  EXPECT_EQ(same(before.lowPassC, after.lowPassC), raw);
  EXPECT_EQ(same(before.driveRaw, after.driveRaw), !raw);
  EXPECT_EQ(same(before.driveVintageModern, after.driveVintageModern), raw);
}

TEST_P(OskelChainRow, SilenceGivesTheToneLevelAndVolumeZeroGivesZero) {
  OskelProbe fx;
  choose(fx);
  Block block(512);
  double peak = 0;
  for (int k = 0; k < 40; ++k) {
    block.run(fx);
    for (float x : block.outL) peak = std::max(peak, static_cast<double>(std::fabs(x)));
  }
  // 1e-10 of tone through the chain's gain: far below -100 dBFS.
  EXPECT_LT(peak, 1e-6);

  fx.setParameter(9, 0.0f);
  block.fillNoise(5, 1.0f);
  block.run(fx);
  for (int i = 0; i < 512; ++i) {
    ASSERT_EQ(block.outL[i], 0.0f);
    ASSERT_EQ(block.outR[i], 0.0f);
  }
}

TEST_P(OskelChainRow, MonoRepeatsLeftAndLeavesTheRightBlock) {
  OskelProbe fx;
  choose(fx);
  const ChannelFilters rightBefore = fx.rightBlock().filters;
  const double v3Before = fx.rightBlock().stageV3.Vp;
  Block block(300);
  block.fillNoise(6, 0.5f);
  for (float& x : block.inR) x = -3 * x;
  for (int k = 0; k < 4; ++k) {
    block.run(fx);
    EXPECT_EQ(std::memcmp(block.outL.data(), block.outR.data(), 300 * sizeof(float)), 0);
  }
  EXPECT_EQ(std::memcmp(&rightBefore, &fx.rightBlock().filters, sizeof rightBefore), 0);
  EXPECT_EQ(fx.rightBlock().stageV3.Vp, v3Before);

  // Stereo from the start with the same input on both sides: identical
  // blocks give identical outputs.
  OskelProbe st;
  choose(st);
  st.setParameter(10, 1.0f);
  block.inR = block.inL;
  for (int k = 0; k < 4; ++k) {
    block.run(st);
    EXPECT_EQ(std::memcmp(block.outL.data(), block.outR.data(), 300 * sizeof(float)), 0);
  }
}

// The two channels run in lockstep in stereo; the left one must come out
// exactly as when it runs alone, whatever the right side does.
TEST_P(OskelChainRow, StereoLeftEqualsMonoLeftBitForBit) {
  OskelProbe mono, stereo;
  choose(mono);
  choose(stereo);
  stereo.setParameter(10, 1.0f);
  mono.redesignNow();
  stereo.redesignNow();
  Block a(200), b(200);
  for (int k = 0; k < 3; ++k) {
    a.fillNoise(30 + k, 0.5f);
    b.inL = a.inL;
    for (float& x : b.inR) x = 0.9f;
    a.run(mono);
    b.run(stereo);
    ASSERT_EQ(std::memcmp(a.outL.data(), b.outL.data(), 200 * sizeof(float)), 0) << k;
  }
}

TEST_P(OskelChainRow, NonFiniteSamplesActAsSilence) {
  OskelProbe clean, dirty;
  choose(clean);
  choose(dirty);
  clean.setParameter(10, 1.0f);
  dirty.setParameter(10, 1.0f);
  Block a(256), b(256);
  a.fillNoise(8, 0.5f);
  b.inL = a.inL;
  b.inR = a.inR;
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (int i = 10; i < 256; i += 37) {
    a.inL[i] = a.inR[i] = 0.0f;
    b.inL[i] = b.inR[i] = bad[i % 3];
  }
  for (int k = 0; k < 3; ++k) {
    a.run(clean);
    b.run(dirty);
    ASSERT_EQ(std::memcmp(a.outL.data(), b.outL.data(), 256 * sizeof(float)), 0);
    ASSERT_EQ(std::memcmp(a.outR.data(), b.outR.data(), 256 * sizeof(float)), 0);
  }
}

TEST_P(OskelChainRow, LoudInputStaysFiniteAndWithinTheVoicingsBound) {
  OskelProbe fx;
  choose(fx);
  fx.setParameter(0, 1.0f);
  fx.setParameter(3, 1.0f);
  fx.setParameter(9, 1.0f);
  Block block(1024);
  double peak = 0;
  for (int k = 0; k < 20; ++k) {
    block.fillNoise(20 + k, k % 2 ? 1e30f : 100.0f);
    block.run(fx);
    for (float x : block.outL) {
      ASSERT_TRUE(std::isfinite(x));
      peak = std::max(peak, static_cast<double>(std::fabs(x)));
    }
  }
  // Raw and Vintage end in the saturation: 1.25 x factor, with room for the
  // overshoot of the 60 Hz high-pass and the down-sampling filters on a
  // clipped signal (about 1.55 times seen).
  if (GetParam().mode != kOskelModern) {
    EXPECT_LE(peak, 2.0 * 1.25 * voicingOf(GetParam().channel, GetParam().mode).factor);
  }
  EXPECT_GT(peak, 0.01);
}

INSTANTIATE_TEST_SUITE_P(EveryChannelModeAndFactor, OskelChainRow, ::testing::ValuesIn(allRows()), rowName);

TEST(OskelProcess, SmoothingFollowsItsPole) {
  OskelProbe fx;
  fx.setParameter(0, 1.0f);  // target 2.0001
  fx.setParameter(8, 0.0f);  // target 0
  int done = 0;
  for (int frames : {1, 999, 4000}) {
    Block block(frames);
    block.run(fx);
    done += frames;
    const double decay = std::pow(0.999, done);
    EXPECT_NEAR(fx.smoothedInput(), 2.0001 + (0.5 - 2.0001) * decay, 1e-12) << done;
    EXPECT_NEAR(fx.smoothedPowerAmp(), 0.5 * decay, 1e-12) << done;
  }
}

TEST(OskelProcess, NoFramesWriteNothingAndAnyBlockSizeWorks) {
  OskelProbe fx;
  for (VstInt32 frames : {0, -1, -4096}) {
    float inL[4] = {1, 1, 1, 1}, inR[4] = {1, 1, 1, 1};
    float outL[4] = {7, 7, 7, 7}, outR[4] = {7, 7, 7, 7};
    float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    fx.processReplacing(in, out, frames);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(outL[i] == 7 && outR[i] == 7);
  }
  fx.setParameter(10, 1.0f);
  for (int frames : {1, 2, 3, 17, 64, 511, 4096}) {
    Block block(frames);
    block.fillSine(220, 44100, 0.5f);
    block.run(fx);
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(std::isfinite(block.outL[i]) && std::isfinite(block.outR[i]));
  }
  // In place, as hosts may call it.
  Block block(128);
  block.fillNoise(9, 0.5f);
  float* io[2] = {block.inL.data(), block.inR.data()};
  fx.processReplacing(io, io, 128);
  for (float x : block.inL) ASSERT_TRUE(std::isfinite(x));
}
