#include <cstring>
#include <mutex>

#include "tumbra/tumbra.h"
#include "tumbra/tumbra_fp_guard.h"

namespace {

// One-pole smoothing per frame: x = 0.999 x + 0.001 target, in double,
// stored as float.
constexpr double kSmoothKeep = 0.999;
constexpr double kSmoothTake = 0.001;
// Fixed gain of the mix.
constexpr double kMixGain = 5.0;

inline float smooth(double current, double target) {
  return static_cast<float>(kSmoothKeep * current + kSmoothTake * target);
}

void writeSilence(float** outputs, VstInt32 sampleFrames) {
  if (sampleFrames <= 0) return;
  std::memset(outputs[0], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
  std::memset(outputs[1], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
}

}  // namespace

void Tumbra::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  // Never wait: a host thread holding the state is replacing buffers.
  std::unique_lock<std::recursive_mutex> state(stateMutex, std::try_to_lock);
  if (!state.owns_lock()) {
    skippedCalls_.fetch_add(1, std::memory_order_relaxed);
    writeSilence(outputs, sampleFrames);
    return;
  }
  const ScopedFlushDenormals flushDenormals;
  if (reloadFlag) {
    // A load on a host thread holds the loader; the request then waits for
    // the next call with B and the blocks unchanged.
    std::unique_lock<std::recursive_mutex> loader(loaderMutex, std::try_to_lock);
    if (loader.owns_lock()) reloadImpulsesLocked();
  }
  if (sampleFrames <= 0) return;
  processFrames(inputs, outputs, sampleFrames);
}

void Tumbra::processFrames(float** inputs, float** outputs, VstInt32 sampleFrames) {
  const float* inLeft = inputs[0];
  const float* inRight = inputs[1];
  float* outLeft = outputs[0];
  float* outRight = outputs[1];
  double* const blockLeft = buf.inputBlock[0].get();
  double* const blockRight = buf.inputBlock[1].get();
  const int b = blockLength;

  for (VstInt32 i = 0; i < sampleFrames; ++i) {
    for (int k = 0; k < kTumbraSlots; ++k) {
      CabSlot& s = slots[k];
      volume[k] = smooth(volume[k], volumeTarget[k]);
      pan[k] = smooth(pan[k], panTarget[k]);
      s.highPassHzInUse = smooth(s.highPassHzInUse, s.highPassHz.load(std::memory_order_relaxed));
      s.lowPassHzInUse = smooth(s.lowPassHzInUse, s.lowPassHz.load(std::memory_order_relaxed));
      route[k] = s.enabled.load(std::memory_order_relaxed) * (leftSource[k] + rightSource[k]);
    }
    // Both inputs are read before either output is written: the host may
    // pass the same arrays.
    const float inL = inLeft[i];
    const float inR = inRight[i];
    if (!powerOn) {
      outLeft[i] = inL;
      outRight[i] = inR;
      continue;
    }
    const bool lastOfBlock = blockPos >= b - 1;
    if (!lastOfBlock) {
      blockLeft[blockPos] = inL;
      blockRight[blockPos] = inR;
    }
    // The mix steps the delay lines with output[blockPos]; on the block's
    // last frame that is still the previous block's last sample.
    double left = 0.0;
    double right = 0.0;
    for (int k = 0; k < kTumbraSlots; ++k) {
      CabSlot& s = slots[k];
      const double d = s.delayStep(blockPos);
      const double weighted = d * volume[k] * s.sign.load(std::memory_order_relaxed) * active[k];
      left += (1.0 - pan[k]) * weighted;
      right += pan[k] * weighted;
    }
    const double level = outputLevel;
    outLeft[i] = static_cast<float>((left * kMixGain) * level);
    outRight[i] = static_cast<float>((right * kMixGain) * level);
    if (lastOfBlock) {
      blockLeft[blockPos] = inL;
      blockRight[blockPos] = inR;
      runBlockStep();
      blockPos = 0;
    } else {
      ++blockPos;
    }
  }
}

void Tumbra::runBlockStep() {
  bool readsLeft = false;
  bool readsRight = false;
  for (int k = 0; k < kTumbraSlots; ++k) {
    readsLeft = readsLeft || route[k] == 1;
    readsRight = readsRight || route[k] == 2;
  }
  if (!readsLeft && !readsRight) return;
  const double rate = sampleRate;
  auto run = [&](auto& fft) {
    if (readsLeft) fft.forward(buf.inputBlock[0].get(), buf.inputSpectrum[0].get());
    if (readsRight) fft.forward(buf.inputBlock[1].get(), buf.inputSpectrum[1].get());
    for (int k = 0; k < kTumbraSlots; ++k) {
      if (route[k] == 1 || route[k] == 2) {
        slots[k].processBlock(buf.inputSpectrum[route[k] - 1].get(), blockLength, fftSize, rate, fft);
      }
    }
  };
  if (fftSize == RealFft4096::kSize) {
    run(audioFft4096);
  } else {
    run(audioFft2048);
  }
}
