// The chunked, laned audio path against a per-sample composition of the
// chain's blocks: each host frame up through the half-band stages, each
// oversampled sample through every block's own scalar step, down again.
// Both effects get the same parameters, rate and input; the one under test
// is driven through its descriptor as a host does, with host blocks of
// random sizes, and must give the same output bit for bit at 2x, 4x and
// 8x, mono and stereo, in every voicing, with knob changes between blocks
// and samples that drive the limiter, the saturation and the recovery
// paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/scoped_flush_denormals.h"
#include "oskel_probe.h"
#include "sindra/dsp/tanh_from_exp.h"

using namespace sindra_test;

namespace {

// The per-sample chain, written the way the blocks are specified to be
// composed: one oversampled sample at a time through every section.
class PerSampleOskel : public OskelProbe {
 public:
  void process(float** inputs, float** outputs, VstInt32 frames) {
    ScopedFlushDenormals flush;
    // Adopting comes before the frame count check, so an empty block still takes up a published
    // design.
    bool redesignDue = adoptPublishedDesign();
    if (frames <= 0) return;
    Settings s = loadSettings();
    for (VstInt32 i = 0; i < frames; ++i) {
      // The flag is tested per frame, so a pending redesign runs before the next sample is
      // computed. The settings are read again afterwards because the snapshot taken at the top of
      // the block may predate the change.
      if (redesignDue || needsRedesign.load() != 0) {
        redesignOnAudioThread();
        redesignDue = false;
        s = loadSettings();
      }
      // Both gains move 0.1% of the remaining way per host frame, not per oversampled sample, and
      // carry over between blocks. From 0 towards 1 they read 0.001, then 0.001999, and are
      // halfway after about 693 frames.
      inputGain = 0.999 * inputGain + 0.001 * s.inputGainTarget;
      powerAmp = 0.999 * powerAmp + 0.001 * s.powerAmpTarget;
      // The phase counts down to 0 at the block's last frame: three frames use the factors 2, 1
      // and 0. The tone therefore depends on how the stream is cut, and both effects must be given
      // the same block sizes.
      const double tone = 1e-10 * std::sin(62831.9304 * period * static_cast<double>(frames - 1 - i));
      // A non-finite sample becomes 0 before it can reach a recursive filter, where a NaN would
      // stay in the state.
      const float xl = std::isfinite(inputs[0][i]) ? inputs[0][i] : 0.0f;
      const float xr = s.stereo && std::isfinite(inputs[1][i]) ? inputs[1][i] : 0.0f;
      // The sum is rounded to float, so the tone survives only near silence. At 0.5 neighbouring
      // floats lie about 6e-8 apart and adding 1e-10 changes nothing.
      const float yl = frame(left, static_cast<float>(xl + tone), s);
      // In mono the right block is never stepped and the left result is copied, which is what the
      // test's check of the right states relies on.
      const float yr = s.stereo ? frame(right, static_cast<float>(xr + tone), s) : yl;
      outputs[0][i] = static_cast<float>(s.volume * yl * 1.25);
      outputs[1][i] = static_cast<float>(s.volume * yr * 1.25);
    }
  }

 private:
  // The nested loops visit the oversampled samples in time order, as the filters' states need: one
  // host frame makes 2, 4 or 8 calls of oversampled(), each pair being decimated once both its
  // halves are done.
  float frame(ChannelBlock& b, float x, const Settings& s) {
    float a0, a1;
    b.up1.upsample(x, a0, a1);
    // The gain is applied after the first upsampling and held as double. At 2x that double enters
    // the chain unrounded, while at 4x and 8x it is narrowed to float for the next stage; moving
    // either step changes the output bits.
    const double g[2] = {a0 * inputGain, a1 * inputGain};
    float d[2];
    for (int i = 0; i < 2; ++i) {
      if (activeOversampling == 2) {
        d[i] = oversampled(b, g[i], s);
        continue;
      }
      float u[2], e[2];
      b.up2.upsample(static_cast<float>(g[i]), u[0], u[1]);
      for (int j = 0; j < 2; ++j) {
        if (activeOversampling == 4) {
          e[j] = oversampled(b, u[j], s);
          continue;
        }
        float c[2];
        b.up3.upsample(u[j], c[0], c[1]);
        // Two statements rather than two calls inside the argument list: C++ leaves the order of
        // arguments open, and each call advances the same filter states.
        const float q0 = oversampled(b, c[0], s);
        const float q1 = oversampled(b, c[1], s);
        e[j] = b.down3.downsample(q0, q1);
      }
      d[i] = b.down2.downsample(e[0], e[1]);
    }
    return b.down1.downsample(d[0], d[1]);
  }

  float oversampled(ChannelBlock& b, double x, const Settings& s) {
    ChannelFilters& f = b.filters;
    const bool raw = s.mode == kOskelRaw;
    b.stageV1.process(x, rate);
    (raw ? f.driveRaw : f.driveVintageModern).process(s.drive, &x);
    // Raw bypasses all three low-passes without stepping them. Their states stand still and are
    // picked up as they were when the mode changes back.
    if (!raw) x = f.lowPassA.step(x);
    b.stageV2.process(x, rate);
    x = f.couplingHp1.step(x) * 0.68;
    if (!raw) x = f.lowPassB.step(x);
    x *= -1.8687;
    x = f.inductorSection.step(f.couplingHp2.step(x));
    if (!raw) x = f.lowPassC.step(x);
    b.stageV3.process(x, rate);
    // Only the positive side is limited: values up to 300 pass unchanged, larger ones bend towards
    // 300 + 55 = 355.
    if (x > 300.0) x = 300.0 + 55.0 * tanhFromExp(2.0 * 0.018 * (x - 300.0));
    x = f.couplingHp3.step(x);

    const bool orange = s.channel == kOskelOrange;
    const bool modern = s.mode == kOskelModern;
    (orange ? (modern ? f.toneOrangeModern : f.toneOrangeRawVintage)
            : (modern ? f.toneRedModern : f.toneRedRawVintage))
        .process(s.presence, s.high, s.mid, s.low, &x);

    // Outside Modern the mode's number enters the gain: 0 gives 0.005 and 1 gives 0.0075 times the
    // power amp value. Renumbering the mode constants would alter the voicings.
    const double k = modern ? 0.01 * powerAmp : (0.005 + 0.0025 * s.mode) * powerAmp;
    auto sat = [k](double v) { return tanhFromExp(4.0 * k * v); };
    // Raw and Vintage shape the signal with a peak and shelves ahead of the saturation. Modern
    // saturates first, so its resonance and shelves act on the already bent signal.
    if (orange && s.mode == kOskelRaw) {
      x = sat(f.shelfOrangeRaw.step(f.peakOrangeRaw.filter.step(x))) * 5.95;
    } else if (orange && s.mode == kOskelVintage) {
      x = sat(f.shelfOrangeVintage2.step(f.shelfOrangeVintage1.step(f.peakOrangeVintage.filter.step(x)))) * 1.82;
    } else if (orange) {
      x = sat(x);
      f.resonanceOrange.process(s.resonanceGain, 120.0, &x);
      x = f.shelfOrangeModern2.step(f.shelfOrangeModern1.step(x)) * 2.16;
    } else if (s.mode == kOskelRaw) {
      x = sat(f.shelfRedRaw.step(f.peakRedRaw.filter.step(x))) * 3.75;
    } else if (s.mode == kOskelVintage) {
      x = sat(f.shelfRedVintage.step(f.peakRedVintage.filter.step(x))) * 1.14;
    } else {
      x = sat(x);
      f.resonanceRed.process(s.resonanceGain, 120.0, &x);
      x = f.shelfRedModern.step(x) * 1.2;
    }
    // The chain runs in double and is rounded to float only here, before the decimators.
    return static_cast<float>(f.outputHighPass.step(x));
  }
};

struct Case {
  int channel, mode, factor;
  bool stereo;
  bool avx;  // through the AVX build of the cascade
};

// Each row yields four cases: mono and stereo, each through the baseline and the AVX cascade.
std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Row& r : allRows())
    for (bool stereo : {false, true})
      for (bool avx : {false, true}) cases.push_back({r.channel, r.mode, r.factor, stereo, avx});
  return cases;
}

// GoogleTest needs unique names of letters, digits and underscores; an 8x stereo AVX case ends in
// "8xStereoAvx".
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return std::string(channelName(c.channel)) + modeName(c.mode) + std::to_string(c.factor) + "x" +
         (c.stereo ? "Stereo" : "Mono") + (c.avx ? "Avx" : "");
}

class OskelChunkedChain : public ::testing::TestWithParam<Case> {};

// The right block's running states, to see that mono leaves them alone.
std::vector<double> rightStates(const OskelProbe& fx) {
  const ChannelBlock& b = fx.rightBlock();
  std::vector<double> v;
  // A sample of the states, not all of them. Some move only in one voicing, such as the Red Modern
  // tone stack, but the triode stages run in every one. Widening the floats to double is exact, so
  // comparing loses nothing.
  for (const TriodeStage* t : {&b.stageV1, &b.stageV2, &b.stageV3})
    for (double x : {t->Ip, t->Ig, t->Vg, t->Vk, t->Vp}) v.push_back(x);
  for (float x : b.up1.xHist) v.push_back(x);
  for (float x : b.down3.yHist) v.push_back(x);
  const ChannelFilters& f = b.filters;
  for (double x : {f.driveRaw.y1, f.driveVintageModern.y1, f.toneRedModern.s1, f.toneOrangeRawVintage.s1,
                   f.couplingHp3.yPrev, f.outputHighPass.y1, f.shelfRedRaw.y1, f.resonanceOrange.filter.y1})
    v.push_back(x);
  return v;
}

}  // namespace

TEST_P(OskelChunkedChain, EqualsThePerSampleChainBitForBit) {
  const Case& c = GetParam();
  if (c.avx && !oskel_chain::avxCascadeAvailable()) GTEST_SKIP() << "no AVX on this CPU";
  OskelProbe fx;
  fx.useAvxCascade(c.avx);
  PerSampleOskel reference;
  AEffect* e = fx.getAeffect();
  auto both = [&](int index, float v) {
    e->setParameter(e, index, v);
    reference.setParameter(index, v);
  };
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  reference.setSampleRate(48000.0f);
  both(oskel_param::kChannel, channelValueOf(c.channel));
  both(oskel_param::kMode, modeValueOf(c.mode));
  both(oskel_param::kOversampling, factorValueOf(c.factor));
  both(oskel_param::kStereo, c.stereo ? 1.0f : 0.0f);
  both(oskel_param::kDrive, 0.9f);
  both(oskel_param::kInput, 0.8f);
  // Taken before any audio, so the mono check also requires that redesigns in the first block
  // leave these values as they were.
  const std::vector<double> rightBefore = rightStates(fx);

  // The seed leaves out the AVX flag, so a baseline case and its AVX twin get identical blocks,
  // samples and knob changes.
  std::mt19937 rng(1000 + c.factor * 10 + c.mode * 3 + c.channel + (c.stereo ? 500 : 0));
  std::uniform_int_distribution<int> blockSize(1, 300);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const int knobs[] = {oskel_param::kInput, oskel_param::kDrive, oskel_param::kLow, oskel_param::kMid,
                       oskel_param::kHigh, oskel_param::kPresence, oskel_param::kPowerAmp,
                       oskel_param::kVolume, oskel_param::kResonance};
  int done = 0;
  // Blocks hold at most 300 frames, so at least 20 run and the special blocks 5 and 7 always
  // occur.
  for (int block = 0; done < 6000; ++block) {
    const int n = blockSize(rng);
    std::vector<float> inL(n), inR(n), outL(n), outR(n), refL(n), refR(n);
    // Loud enough in places to reach the plate limit and the saturation.
    const float level = block % 3 == 0 ? 4.0f : 0.5f;
    for (int i = 0; i < n; ++i) {
      inL[i] = level * (2 * unit(rng) - 1);
      inR[i] = level * (2 * unit(rng) - 1);
    }
    if (block == 5) inL[0] = std::numeric_limits<float>::quiet_NaN();
    if (block == 7) inR[n - 1] = std::numeric_limits<float>::infinity();
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    float* ref[2] = {refL.data(), refR.data()};
    e->processReplacing(e, in, out, n);
    reference.process(in, ref, n);
    // Comparing bytes also tells -0 from +0. The first mismatch ends the test, since later blocks
    // would inherit the diverged states.
    ASSERT_EQ(std::memcmp(outL.data(), refL.data(), n * sizeof(float)), 0) << "block " << block;
    ASSERT_EQ(std::memcmp(outR.data(), refR.data(), n * sizeof(float)), 0) << "block " << block;
    done += n;
    // Knob changes between blocks: the designs that follow the knobs.
    if (block % 4 == 1) both(knobs[rng() % 9], unit(rng));
  }
  if (!c.stereo) {
    EXPECT_EQ(rightStates(fx), rightBefore);
  } else {
    EXPECT_NE(rightStates(fx), rightBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryVoicingFactorAndWidth, OskelChunkedChain, ::testing::ValuesIn(allCases()),
                         caseName);

// A mode change and a factor change mid-stream: the sections switch and the
// design that follows is taken before the next frame on both paths.
class OskelChunkedChainSwitches : public ::testing::TestWithParam<bool> {};

TEST_P(OskelChunkedChainSwitches, ModeAndFactorChangesBetweenBlocksStayBitIdentical) {
  if (GetParam() && !oskel_chain::avxCascadeAvailable()) GTEST_SKIP() << "no AVX on this CPU";
  OskelProbe fx;
  fx.useAvxCascade(GetParam());
  PerSampleOskel reference;
  AEffect* e = fx.getAeffect();
  auto both = [&](int index, float v) {
    e->setParameter(e, index, v);
    reference.setParameter(index, v);
  };
  both(oskel_param::kStereo, 1.0f);
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  // Indices are stored as floats, exact for such small integers, and cast back on use. The channel
  // entry also recalls that channel's stored knobs, so it changes more than the voicing.
  const float switches[][2] = {{oskel_param::kMode, 1.0f}, {oskel_param::kOversampling, 1.0f},
                               {oskel_param::kChannel, 1.0f}, {oskel_param::kMode, 0.0f},
                               {oskel_param::kOversampling, 0.5f}, {oskel_param::kStereo, 0.0f},
                               {oskel_param::kMode, 0.5f}, {oskel_param::kOversampling, 0.0f}};
  for (const auto& sw : switches) {
    for (int k = 0; k < 3; ++k) {
      const int n = 1 + static_cast<int>(rng() % 200);
      std::vector<float> inL(n), inR(n), outL(n), outR(n), refL(n), refR(n);
      for (int i = 0; i < n; ++i) {
        inL[i] = d(rng);
        inR[i] = d(rng);
      }
      float* in[2] = {inL.data(), inR.data()};
      float* out[2] = {outL.data(), outR.data()};
      float* ref[2] = {refL.data(), refR.data()};
      e->processReplacing(e, in, out, n);
      reference.process(in, ref, n);
      ASSERT_EQ(std::memcmp(outL.data(), refL.data(), n * sizeof(float)), 0);
      ASSERT_EQ(std::memcmp(outR.data(), refR.data(), n * sizeof(float)), 0);
    }
    // Set between calls, so the change is seen when the next block loads its settings; factor and
    // width changes also flag a redesign.
    both(static_cast<int>(sw[0]), sw[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(BaselineAndAvx, OskelChunkedChainSwitches, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Avx" : "Baseline");
                         });
