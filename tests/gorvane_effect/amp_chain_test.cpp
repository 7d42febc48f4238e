// The amplifier chain against the reference written from its equations
// (amp_reference.h): every factor, both channels, silence, DC, a sine and
// loud input where the soft clip and the shaper's limit act.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "amp_reference.h"
#include "gorvane/dsp/amp_chain.h"

namespace {

struct Voicing {
  const char* name;
  amp_ref::Knobs knobs;
};

struct Signal {
  const char* name;
  double dc, amplitude, hz;
};

const Voicing kVoicings[] = {
    {"clean", {}},
    {"clean mix 0", {0.5, 0.5, 0.0, 0.5, 0.5, 0.5, 0.5, 0.5, false, false}},
    {"clean mix 1 hot", {1.0, 1.0, 1.0, 0.2, 0.9, 0.7, 1.0, 1.0, false, false}},
    {"lead", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, true, false}},
    {"lead boost", {0.8, 0.9, 0.5, 0.3, 0.6, 0.8, 0.2, 0.7, true, true}},
};

const Signal kSignals[] = {
    {"silence", 0.0, 0.0, 0.0},
    {"dc", 0.5, 0.0, 0.0},
    {"sine", 0.0, 0.3, 440.0},
    {"loud", 0.0, 20.0, 110.0},
};

// The effect's objects set up as its constructor and design do.
struct ChainUnderTest {
  AmpChannel channel;
  AmpFilters filters;
  ChainUnderTest(double hostRate, int factor) {
    for (int k = 0; k < kAmpStages; ++k) setupGorvaneStage(channel.stages[k], kGorvaneStages[k], 0, 4 * 44100.0);
    filters.design(hostRate * factor);
    channel.adopt(filters);
  }
};

TEST(GorvaneAmpChain, MatchesTheEquationsForEveryFactorAndChannel) {
  const double hostRate = 44100.0;
  const int frames = 6000, call = 256;
  for (int factor : {2, 4, 8}) {
    for (const Voicing& v : kVoicings) {
      for (const Signal& sig : kSignals) {
        const std::string what = std::string(v.name) + " / " + sig.name + " / " + std::to_string(factor) + "x";
        ChainUnderTest chain(hostRate, factor);
        amp_ref::Amp ref(hostRate, factor, 0);
        const amp_ref::Knobs& k = v.knobs;
        const AmpSettings settings = AmpSettings::from(k.input, k.low, k.mid, k.high, k.contour, k.power, k.drive1,
                                                       k.mix, k.lead, k.boost);
        double peak = 0.0, worst = 0.0;
        for (int i = 0; i < frames; ++i) {
          const int inCall = i % call;
          const double x = sig.dc + sig.amplitude * std::sin(2 * M_PI * sig.hz * i / hostRate);
          const float xin = static_cast<float>(x);
          const double tone = amp_ref::testTone(inCall, call, hostRate, factor);
          const double expected = ref.run(static_cast<double>(xin) + tone, k);
          const double got = amplify(chain.channel, chain.filters, settings, factor, hostRate * factor,
                                     static_cast<double>(xin) + tone);
          ASSERT_TRUE(std::isfinite(got)) << what << " frame " << i;
          peak = std::max(peak, std::fabs(expected));
          worst = std::max(worst, std::fabs(got - expected));
        }
        // The reference sums the plate curve by powers, the block by Horner's
        // rule, and the half-band stages round to single precision: 2e-4 of
        // the peak covers that, far below any change of gain, order or curve.
        EXPECT_LE(worst, 2e-4 * std::max(peak, 1e-3)) << what << " peak " << peak;
        if (std::string(sig.name) == "loud") {
          // The shaper holds the output below its limit however loud the
          // input; the clip keeps the chain from running away.
          EXPECT_LT(peak, 2.0) << what;
          EXPECT_GT(peak, 0.05) << what;
        }
      }
    }
  }
}

TEST(GorvaneAmpChain, BothChannelsAsLanesMatchOneAtATimeBitForBit) {
  const double hostRate = 44100.0;
  const int frames = 3000;
  for (bool avx : {false, true}) {
    if (avx && !ampAvxAvailable()) continue;
    for (int factor : {2, 4, 8}) {
      for (const Voicing& v : kVoicings) {
        const amp_ref::Knobs& k = v.knobs;
        const AmpSettings s = AmpSettings::from(k.input, k.low, k.mid, k.high, k.contour, k.power, k.drive1, k.mix,
                                                k.lead, k.boost);
        ChainUnderTest singleL(hostRate, factor), singleR(hostRate, factor), pairL(hostRate, factor),
            pairR(hostRate, factor);
        for (int side = 0; side < 2; ++side) {
          // The right side's stage D starts elsewhere.
          ChainUnderTest& a = side ? singleR : singleL;
          ChainUnderTest& b = side ? pairR : pairL;
          for (int st = 0; st < kAmpStages; ++st) {
            setupGorvaneStage(a.channel.stages[st], kGorvaneStages[st], side, 4 * 44100.0);
            setupGorvaneStage(b.channel.stages[st], kGorvaneStages[st], side, 4 * 44100.0);
          }
          a.channel.adopt(a.filters);
          b.channel.adopt(b.filters);
        }
        // The pair takes its build from the left channel.
        pairL.channel.avx = avx;
        pairR.channel.avx = avx;
        // Chunks of every length the cascade takes, so that the skewed
        // stages fill and drain at each count.
        int chunk = 1;
        for (int start = 0; start < frames; start += chunk, chunk = chunk % kAmpChunkFrames + 1) {
          const int n = std::min(chunk, frames - start);
          double xl[kAmpChunkFrames], xr[kAmpChunkFrames];
          float pl[kAmpChunkFrames], pr[kAmpChunkFrames];
          for (int j = 0; j < n; ++j) {
            const int i = start + j;
            xl[j] = 3.0 * std::sin(0.013 * i);
            xr[j] = 0.2 * std::sin(0.031 * i) + (i == 700 ? NAN : 0.0);
          }
          amplifyChunkPair(pairL.channel, pairL.filters, pairR.channel, pairR.filters, s, factor, hostRate * factor,
                           xl, xr, pl, pr, n);
          for (int j = 0; j < n; ++j) {
            const float l = amplify(singleL.channel, singleL.filters, s, factor, hostRate * factor, xl[j]);
            const float r = amplify(singleR.channel, singleR.filters, s, factor, hostRate * factor, xr[j]);
            ASSERT_EQ(std::memcmp(&l, &pl[j], sizeof l), 0)
                << v.name << " " << factor << "x" << (avx ? " avx" : "") << " frame " << start + j;
            ASSERT_EQ(std::memcmp(&r, &pr[j], sizeof r), 0)
                << v.name << " " << factor << "x" << (avx ? " avx" : "") << " frame " << start + j;
          }
        }
      }
    }
  }
}

TEST(GorvaneAmpChain, GainsAndClipAtTheirEdges) {
  EXPECT_DOUBLE_EQ(contourLevelOf(0.0), 0.5225 * 0.04);
  EXPECT_DOUBLE_EQ(contourLevelOf(1.0), (1.0298 - 0.1077 + 0.5225) * 0.04);
  EXPECT_DOUBLE_EQ(powerGainOf(0.0), 0.1);
  EXPECT_DOUBLE_EQ(powerGainOf(1.0), 1.0);
  EXPECT_DOUBLE_EQ(softClip(1.0), 40.0 * (1.0 - std::exp(-0.025)));
  EXPECT_LT(softClip(1.0), 0.988);
  EXPECT_NEAR(softClip(40.0), 25.28, 0.01);
  EXPECT_EQ(softClip(-5.0), -5.0);
  EXPECT_EQ(softClip(0.0), 0.0);
  // Knobs outside their range act as their nearest end; NaN as 0.
  EXPECT_DOUBLE_EQ(driveGainOf(7.0), driveGainOf(1.0));
  EXPECT_DOUBLE_EQ(driveGainOf(NAN), driveGainOf(0.0));
  EXPECT_DOUBLE_EQ(powerGainOf(-INFINITY), 0.1);
  const AmpSettings s = AmpSettings::from(NAN, 2, -1, INFINITY, NAN, 1e30, -1e30, NAN, true, false);
  EXPECT_EQ(s.gain, 0.0);
  EXPECT_EQ(s.low, 1.0);
  EXPECT_EQ(s.mid, 0.0);
  EXPECT_EQ(s.high, 1.0);
  EXPECT_EQ(s.mix, 0.0);
  EXPECT_EQ(s.powerGain, 1.0);
}

TEST(GorvaneAmpChain, RecoversFromNonFiniteInput) {
  const AmpSettings s = AmpSettings::from(0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, true, true);
  auto tailEnergy = [&](bool spoiled) {
    ChainUnderTest chain(44100.0, 4);
    double energy = 0.0;
    for (int i = 0; i < 20000; ++i) {
      double x = 0.3 * std::sin(2 * M_PI * 330 * i / 44100.0);
      if (spoiled && i == 100) x = NAN;
      if (spoiled && i == 5000) x = INFINITY;
      const float y = amplify(chain.channel, chain.filters, s, 4, 4 * 44100.0, x);
      EXPECT_TRUE(std::isfinite(y)) << i;
      if (i > 15000) energy += static_cast<double>(y) * y;
    }
    return energy;
  };
  // Playing again as loud as an unspoiled run, not stuck in silence.
  EXPECT_NEAR(tailEnergy(true), tailEnergy(false), 0.1 * tailEnergy(false));
  // A huge finite sample charges the cathodes and the tone stack, which
  // then discharge at their own time constants: finite all along.
  ChainUnderTest chain(44100.0, 8);
  for (int i = 0; i < 4000; ++i) {
    const double x = i == 10 ? 1e30 : (i == 11 ? -1e30 : 0.1);
    ASSERT_TRUE(std::isfinite(amplify(chain.channel, chain.filters, s, 8, 8 * 44100.0, x))) << i;
  }
}

}  // namespace
