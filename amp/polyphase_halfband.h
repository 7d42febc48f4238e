// 2x half-band sample-rate converter: a polyphase IIR half-band low-pass made
// of two chains of first-order allpass sections (c + z^-1)/(1 + c z^-1).
// Sections with even index form chain A, odd index chain B; together they give
// H(z) = 0.5 * (A(z^2) + z^-1 B(z^2)) at the high rate, gain 1 at DC and
// 1/sqrt(2) at a quarter of the high rate.
//
// One object is one stage, one direction, one channel. All state is single
// precision on purpose (the converters' behaviour is defined that way); each
// section is evaluated in double from the float operands and rounded back.
//
// Threading: loadCoefficients() runs in the plug-in's sample-rate design,
// upsample()/downsample() on the audio thread; no allocation, no locks.
#pragma once

#include <array>
#include <cmath>

inline constexpr std::array<double, 12> kHalfbandCoefs12 = {
    0.036681502163648017, 0.13654762463195771, 0.2746317593794541,
    0.42313861743656667,  0.5610989697879195,  0.6775400499741616,
    0.769741833862266,    0.839889624849638,   0.8922608180038789,
    0.9315419599631839,   0.962094548378084,   0.9878163707328971};

inline constexpr std::array<double, 8> kHalfbandCoefs8 = {
    0.07711507983241622, 0.2659685265210946, 0.4820706250610472,
    0.6651041532634957,  0.7968204713315797, 0.8841015085506159,
    0.9412514277740471,  0.9820054141886075};

inline constexpr std::array<double, 4> kHalfbandCoefs4 = {
    0.12073211751675449, 0.3903621872345006, 0.6632020224193995,
    0.890786832653497};

template <int N>
struct PolyphaseHalfband {
  static_assert(N > 0 && N % 2 == 0, "one section per chain and index pair");

  std::array<float, N> coefs{};  // section k uses coefs[k]
  std::array<float, N> xHist{};  // previous input of each section
  std::array<float, N> yHist{};  // previous output of each section

  // Replaces the coefficients only; the histories carry over a redesign.
  void loadCoefficients(const std::array<double, N>& set) {
    for (int i = 0; i < N; ++i) coefs[i] = static_cast<float>(set[i]);
  }

  void reset() {
    xHist.fill(0.0f);
    yHist.fill(0.0f);
  }

  // One low-rate sample in, two high-rate samples out in time order (chain A
  // first, then chain B). Unscaled: the pass-band gain is 1 relative to x.
  void upsample(float x, float& first, float& second) {
    float a = x;
    float b = x;
    for (int k = 0; k < N; k += 2) {
      a = section(k, a);
      b = section(k + 1, b);
    }
    first = a;
    second = b;
    if (!std::isfinite(a) || !std::isfinite(b)) recover(first, second);
  }

  // Two high-rate samples in (s0 the earlier), one low-rate sample out.
  // The later sample feeds chain A, the earlier chain B.
  float downsample(float s0, float s1) {
    float a = s1;
    float b = s0;
    for (int k = 0; k < N; k += 2) {
      a = section(k, a);
      b = section(k + 1, b);
    }
    float y = static_cast<float>(0.5 * (static_cast<double>(a) + static_cast<double>(b)));
    if (!std::isfinite(y)) {
      float unused = 0.0f;
      recover(y, unused);
    }
    return y;
  }

 private:
  float section(int k, float u) {
    const float out = static_cast<float>(
        (static_cast<double>(u) - static_cast<double>(yHist[k])) * static_cast<double>(coefs[k]) +
        static_cast<double>(xHist[k]));
    xHist[k] = u;
    yHist[k] = out;
    return out;
  }

  // A NaN or overflowing input would otherwise stay in the recursive
  // histories for ever: start again from silence and output silence.
  void recover(float& o0, float& o1) {
    reset();
    o0 = 0.0f;
    o1 = 0.0f;
  }
};

using PolyphaseHalfband12 = PolyphaseHalfband<12>;
using PolyphaseHalfband8 = PolyphaseHalfband<8>;
using PolyphaseHalfband4 = PolyphaseHalfband<4>;
