// Gorvane's amplifier for one channel at the oversampled rate: the half-band
// cascade up, the clean or lead preamplifier, the soft clip, the tone stack,
// the power-amplifier gain, the output shaper and the DC blocker, then the
// mirror cascade down.
//
// The objects are split by who owns them. AmpFilters is what a sample-rate
// design produces (coefficients and the states a design resets); it lives in
// the design record the audio thread adopts. AmpChannel is what a design
// keeps (triode stage states and the half-band histories); it lives in the
// audio thread's own state.
//
// Threading: design() on a host thread into a record nobody else reads;
// the chunked forms on the audio thread, no allocation, no locks (amplify,
// the per-sample form, is what they are checked against).
#pragma once

#include <cmath>

#include "amp/polyphase_halfband.h"
#include "amp/triode_stage.h"
#include "core/biquad.h"
#include "gorvane/dsp/amp_stages.h"
#include "gorvane/dsp/tone_stack.h"

// The gains of the chain.
inline constexpr double kFirstStageGain = 2.0;      // after the first up-sampler
inline constexpr double kLeadInputGain = 2.0;
inline constexpr double kBoostDrive = 3.0;
inline constexpr double kLeadOutput = 0.52;
inline constexpr double kBoostOutputDrop = 0.1;
inline constexpr double kCleanShelvedMix = 2.5;
inline constexpr double kSoftClipCeiling = 40.0;
inline constexpr double kSoftClipRate = 0.025;
// The anti-denormal test tone: 1e-10 at 1000 × the filter constant rad/s
// per oversampled period, counted in host frames.
inline constexpr double kTestToneLevel = 1e-10;
inline constexpr double kTestToneRadians = 1000.0 * kFilterTwoPi;

// Fixed designs (Hz, Q, gain) at the oversampled rate.
inline constexpr double kAmpQ = 0.7;
inline constexpr double kCleanLowPassHz = 10000.0;
inline constexpr double kLeadLowPassHz = 6000.0;
inline constexpr double kCleanShelfHz = 1000.0, kCleanShelfGain = 0.3;
inline constexpr double kLeadShelf1Hz = 150.0, kLeadShelf1Gain = 0.68;
inline constexpr double kLeadShelf2Hz = 720.0, kLeadShelf2Gain = 0.5;
inline constexpr double kDcBlockerHz = 2.0;
// Tone-stack components (farad, ohm).
inline constexpr double kToneC1 = 4.7e-10, kToneC2 = 2.2e-8, kToneC3 = 2.2e-8;
inline constexpr double kToneR1 = 250000, kToneR2 = 1000000, kToneR3 = 25000, kToneR4 = 66000;

struct AmpFilters {
  double kc[kAmpStages] = {};  // cathode coefficients of stages A..F
  double ko[kAmpStages] = {};  // coupling coefficients
  ToneStack toneStack;
  Biquad cleanLowPass, leadLowPass1, leadLowPass2;
  Biquad cleanShelf, leadShelf1, leadShelf2;
  Biquad dcBlocker;

  // Everything at the oversampled rate overRate (Hz): the stages' two rate
  // coefficients and every section, states reset as their set-ups say.
  void design(double overRate);
};

struct AmpChannel {
  TriodeStage stages[kAmpStages];
  PolyphaseHalfband12 up12, down12;
  PolyphaseHalfband8 up8, down8;
  PolyphaseHalfband4 up4, down4;

  // The chunked cascade runs its AVX build (ampAvxAvailable() at
  // construction; the pair form follows the left channel's).
  bool avx;

  AmpChannel();
  // Takes the rate coefficients of a design; states carry over.
  void adopt(const AmpFilters& design);
};

// Knob values and derived gains, fixed for a call.
struct AmpSettings {
  double gain = 0.5;             // "Input"
  double low = 0.5, mid = 0.5, high = 0.5, contour = 0.5;
  double contourLevel = 0.0;     // gc
  double powerGain = 0.0;        // gp
  double drive = 0.0;            // driveGain
  double mix = 0.5;              // "Mix PLS"
  bool lead = false;
  bool boost = false;

  // Knobs limited to 0..1 (non-finite as 0) before any gain is formed.
  static AmpSettings from(double input, double low, double mid, double high, double contour,
                          double powerAmp, double drive1, double mix, bool lead, bool boost);
};

double driveGainOf(double drive1);
double contourLevelOf(double contour);
double powerGainOf(double powerAmp);
inline double softClip(double y) {
  if (y > 0.0) return kSoftClipCeiling * (1.0 - std::exp(-kSoftClipRate * y));
  return y;
}

// One host-rate sample through the cascade at oversampling 2, 4 or 8 (any
// other value is taken as 2); the result is the last down-sampler's output.
float amplify(AmpChannel& ch, AmpFilters& f, const AmpSettings& s, int oversampling, double overRate,
              double x);

// The chunked form of the cascade that the effect runs: n host frames
// (1..kAmpChunkFrames; x the host sample plus the test tone, as amplify
// takes it) through each half-band stage over the whole chunk, the chain
// over all its oversampled samples, and down again. Equal bit for bit to
// amplify on each frame in turn. The pair form runs both channels as the
// two lanes of one vector.
inline constexpr int kAmpChunkFrames = 64;
// The CPU and the system run AVX.
bool ampAvxAvailable();
void amplifyChunk(AmpChannel& ch, AmpFilters& f, const AmpSettings& s, int oversampling, double overRate,
                  const double* x, float* y, int n);
void amplifyChunkPair(AmpChannel& left, AmpFilters& leftFilters, AmpChannel& right, AmpFilters& rightFilters,
                      const AmpSettings& s, int oversampling, double overRate, const double* xLeft,
                      const double* xRight, float* yLeft, float* yRight, int n);

