// Shared pieces of the Gorvane effect tests: a probe that reaches the
// protected state, and helpers that run blocks of audio through it.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "gorvane/gorvane.h"

namespace gorvane_test {

namespace gp = gorvane_param;

inline VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

class GorvaneProbe : public Gorvane {
 public:
  GorvaneProbe() : Gorvane(quietHost) {}

  int leadValue() const { return leadChannel; }
  int stereoValue() const { return stereoOn; }
  int highQValue() const { return highQ; }
  int boostValue() const { return boostOn; }
  int linkedValue() const { return linked; }
  float lastRateValue() const { return lastRate; }
  const double* preparedSpectrumOf(int cab) const { return preparedSpectrum[cab].get(); }
  // The design the next call adopts (host threads only, none running).
  void adoptNow() {
    float l = 0, r = 0, ol = 0, orr = 0;
    float* in[2] = {&l, &r};
    float* out[2] = {&ol, &orr};
    processReplacing(in, out, 1);
  }
  const GorvaneDesign& activeDesign() const { return exchange.active(); }
  // What a program change publishes before its cabinet refreshes.
  using Gorvane::requestClearAll;
  GorvaneProgram& currentRecord() { return programs[curProgram]; }
  const double* inputBlockOf(int side) const { return audio.inputBlock[side].get(); }
  int blockPosValue() const { return audio.blockPos; }
  const AmpFilters& ampFiltersOf(int side) const { return audio.ampFilters[side]; }
  // Which build of the chunked amplifier runs (AVX only where available).
  void useAvxAmp(bool on) {
    for (AmpChannel& ch : audio.amp) ch.avx = on && ampAvxAvailable();
  }
};

// A unit impulse as a packed spectrum of length n: every real part 1.
inline std::vector<double> unitSpectrum(int n) {
  std::vector<double> s(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k <= n / 2; ++k) s[static_cast<std::size_t>(k)] = 1.0;
  return s;
}

struct Stereo {
  std::vector<float> left, right;
};

// Runs in through the effect in host blocks of at most block frames.
inline Stereo run(Gorvane& g, const std::vector<float>& inL, const std::vector<float>& inR, int block) {
  Stereo out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
  for (std::size_t start = 0; start < inL.size();) {
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), inL.size() - start));
    float* in[2] = {const_cast<float*>(inL.data() + start), const_cast<float*>(inR.data() + start)};
    float* o[2] = {out.left.data() + start, out.right.data() + start};
    g.processReplacing(in, o, n);
    start += static_cast<std::size_t>(n);
  }
  return out;
}

inline std::vector<float> sine(std::size_t frames, double hz, double amplitude, double rate) {
  std::vector<float> v(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    v[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  }
  return v;
}

}  // namespace gorvane_test
