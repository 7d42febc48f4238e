// What one chunk of Sindra's oversampled section takes and gives, shared by
// the files that run it (one per instruction set): the chain's constants,
// the knobs a chunk uses and the frames' scratch.
#pragma once

#include "sindra/channel_block.h"
#include "sindra/dsp/tanh_from_exp.h"
#include "sindra/oskel_parameters.h"

namespace oskel_chain {

// Preamp gains between the second and third stage.
inline constexpr double kAfterCoupling1 = 0.68;
inline constexpr double kPhaseInvertingGain = -1.8687;
// Soft limit of the third stage's plate swing: 300 V + 55 V tanh(0.018 dv).
inline constexpr double kLimitKnee = 300.0;
inline constexpr double kLimitSpan = 55.0;
inline constexpr double kLimitSlope = 0.018;

// Output factors of the six voicings.
inline constexpr double kOrangeRawOut = 5.95, kOrangeVintageOut = 1.82, kOrangeModernOut = 2.16;
inline constexpr double kRedRawOut = 3.75, kRedVintageOut = 1.14, kRedModernOut = 1.2;

// Centre of the Resonance peaks (Hz).
inline constexpr double kResonanceHz = 120.0;

// The knobs one chunk uses.
struct ChainSettings {
  int channel, mode;
  double drive, low, mid, high, presence, resonanceGain;
};

// 4 k of the saturation tanh(2 k x) for the smoothed Power Amp value P.
inline double saturationFactor(int mode, double P) {
  const double k = mode == kOskelModern ? 0.01 * P : (0.005 + 0.0025 * mode) * P;
  return 4.0 * k;
}

inline double limitPlate(double v) {
  return kLimitKnee + kLimitSpan * tanhFromExp(2.0 * kLimitSlope * (v - kLimitKnee));
}

// Host frames per chunk: the scratch below is sized for them at 8x.
inline constexpr int kChunkFrames = 64;
inline constexpr int kMaxFactor = 8;

// What the frame pass hands the chunk: the input of each frame and channel
// (tone added), its smoothed input gain and saturation factor; and what the
// chunk hands back, the down-sampled output.
struct ChunkFrames {
  float in[2][kChunkFrames];
  double inputGain[kChunkFrames];
  double fourK[kChunkFrames];
  float out[2][kChunkFrames];
};

// The cascade built for AVX, for the left block alone (mono) or both
// (stereo): the same operations as the baseline build, with the shorter
// VEX encodings. Run it only where avxCascadeAvailable() says the CPU and
// system support AVX.
bool avxCascadeAvailable();
void runMonoCascadeAvx(ChannelBlock* const* blocks, ChunkFrames& f, int n, int factor, double rate,
                       const ChainSettings& s);
void runStereoCascadeAvx(ChannelBlock* const* blocks, ChunkFrames& f, int n, int factor, double rate,
                         const ChainSettings& s);

}  // namespace oskel_chain
