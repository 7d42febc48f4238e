// Shared pieces of the Sindra effect tests: a probe that reaches the
// effect's state, a silent host, block helpers and chunk copies.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "sindra/channel_lanes.h"
#include "sindra/dsp/tanh_from_exp.h"
#include "sindra/oskel.h"

namespace sindra_test {

inline VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

class OskelProbe : public Oskel {
 public:
  OskelProbe() : Oskel(quietHost) {}

  using Oskel::Settings;
  const ChannelBlock& leftBlock() const { return left; }
  const ChannelBlock& rightBlock() const { return right; }
  ChannelBlock& leftBlock() { return left; }
  double periodInUse() const { return period; }
  double rateInUse() const { return rate; }
  int factorInUse() const { return activeOversampling; }
  double smoothedInput() const { return inputGain; }
  double smoothedPowerAmp() const { return powerAmp; }
  void setSmoothedPowerAmp(double p) { powerAmp = p; }
  const OskelOperatingPoints& points() const { return operatingPoints; }
  int channelValue() const { return channel; }
  int modeValue() const { return mode; }
  int factorValue() const { return oversampling; }
  int stereoValue() const { return stereo; }
  double inputTarget() const { return inputGainTarget; }
  double drivePot() const { return driveTaper; }
  double powerTarget() const { return powerAmpTarget; }
  double lowPot() const { return lowTaper; }
  double midPot() const { return midValue; }
  double highPot() const { return highValue; }
  double presencePot() const { return presenceKnob; }
  double resonance() const { return resonanceGain; }
  OskelProgram& record(int k) { return programs[k]; }

  Settings settings() const { return loadSettings(); }
  // Chunks through the AVX build of the cascade (where the CPU has it) or the baseline one.
  void useAvxCascade(bool on) { cascadeAvx = on && oskel_chain::avxCascadeAvailable(); }
  // What processReplacing does when it finds the redesign flag raised.
  void redesignNow() { redesignOnAudioThread(); }
  // The preamp (up to the third stage's coupling) and the power amp (the
  // voicing and saturation, without the output high-pass) of block b on two
  // consecutive oversampled samples, s0 the earlier, through the chain's
  // lane blocks one sample at a time.
  void preamp(ChannelBlock& b, double& s0, double& s1) {
    overPair(b, s0, s1, [](oskel_chain::ChainLanes<double>& k, const Settings& s, double x) {
      x = s.mode == kOskelRaw ? k.groupB<true>(k.groupA<true>(x)) : k.groupB<false>(k.groupA<false>(x));
      return k.couplingHp3.step(k.limit(k.v3.process(x)));
    });
  }
  void powerStage(ChannelBlock& b, double& s0, double& s1) {
    overPair(b, s0, s1, [this](oskel_chain::ChainLanes<double>& k, const Settings& s, double x) {
      const double fourK = oskel_chain::saturationFactor(s.mode, powerAmp);
      for (int i = 0; i < k.before; ++i) x = k.voicing[i].step(x);
      x = tanhFromExp(fourK * x);
      for (int i = k.before; i < k.voicingCount; ++i) x = k.voicing[i].step(x);
      return x * k.outputFactor;
    });
  }

 private:
  template <typename Step>
  void overPair(ChannelBlock& b, double& s0, double& s1, Step step) {
    ChannelBlock* const blocks[1] = {&b};
    const Settings s = loadSettings();
    oskel_chain::ChainLanes<double> k;
    k.load(blocks, s, rate);
    s0 = step(k, s, s0);
    s1 = step(k, s, s1);
    k.store(blocks, s);
  }
};

// Stereo buffers for one processReplacing call.
struct Block {
  explicit Block(int frames) : inL(frames), inR(frames), outL(frames), outR(frames) {}
  std::vector<float> inL, inR, outL, outR;
  void run(AudioEffect& fx) {
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    fx.processReplacing(in, out, static_cast<VstInt32>(outL.size()));
  }
  void fillNoise(std::uint32_t seed, float level) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-level, level);
    for (auto& x : inL) x = d(rng);
    for (auto& x : inR) x = d(rng);
  }
  void fillSine(double freq, double rate, float level, int start = 0) {
    for (std::size_t i = 0; i < inL.size(); ++i) {
      inL[i] = inR[i] = level * static_cast<float>(std::sin(6.283185307179586 * freq * (start + static_cast<double>(i)) / rate));
    }
  }
};

// The bank (preset false) or program chunk the effect hands the host, copied.
inline std::vector<unsigned char> chunkOf(Oskel& fx, bool preset) {
  void* data = nullptr;
  const VstInt32 size = fx.getChunk(&data, preset);
  const auto* p = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(p, p + size);
}

// Host values that choose a channel and a mode and a factor with the
// editor's values.
inline float channelValueOf(int channel) { return channel == kOskelRed ? 1.0f : 0.0f; }
inline float modeValueOf(int mode) {
  return mode == kOskelVintage ? 0.0f : mode == kOskelRaw ? 0.5f : 1.0f;
}
inline float factorValueOf(int factor) { return factor == 2 ? 0.0f : factor == 4 ? 0.5f : 1.0f; }

struct Row {
  int channel, mode, factor;
};
inline std::vector<Row> allRows() {
  std::vector<Row> rows;
  for (int c : {kOskelOrange, kOskelRed})
    for (int m : {kOskelRaw, kOskelVintage, kOskelModern})
      for (int f : {2, 4, 8}) rows.push_back({c, m, f});
  return rows;
}
inline const char* channelName(int c) { return c == kOskelOrange ? "Orange" : "Red"; }
inline const char* modeName(int m) { return m == kOskelRaw ? "Raw" : m == kOskelVintage ? "Vintage" : "Modern"; }

}  // namespace sindra_test
