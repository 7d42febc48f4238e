// The audio operation: the amplifier of each channel at the oversampled
// rate, then both cabinets by block convolution and the output mix.
#include <algorithm>
#include <cmath>

#include "core/clamp_unit.h"
#include "core/scoped_flush_denormals.h"
#include "gorvane/gorvane.h"

namespace gp = gorvane_param;

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

void Gorvane::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  if (sampleFrames <= 0 || inputs == nullptr || outputs == nullptr) return;
  if (!inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
  ScopedFlushDenormals flush;
  adoptDesign();
  processFrames(inputs, outputs, sampleFrames);
}

void Gorvane::runBlockStep(bool stereo) {
  const GorvaneDesign& d = exchange.active();
  const int k = audio.blockLength;
  bool anyActive = false;
  for (int c = 0; c < kGorvaneCabinets; ++c) anyActive = anyActive || audio.slot[c][0].enabled.load(kRelaxed) != 0;
  if (!anyActive) return;
  // One transform per side and block into its line, read by both
  // cabinets. In mono the right line is not pushed, so after a switch back
  // its slots start their sums afresh.
  FrequencyDelayLine& leftLine = audio.inputLine[0];
  FrequencyDelayLine& rightLine = audio.inputLine[1];
  leftLine.push(audio.inputBlock[0].get(), k);
  if (stereo) rightLine.push(audio.inputBlock[1].get(), k);
  for (int c = 0; c < kGorvaneCabinets; ++c) {
    CabSlot& left = audio.slot[c][0];
    CabSlot& right = audio.slot[c][1];
    if (left.enabled.load(kRelaxed) == 0) continue;
    left.processBlock(leftLine, d.rate);
    if (stereo) {
      right.processBlock(rightLine, d.rate);
      audio.rightCleared[c] = false;
    } else if (!audio.rightCleared[c]) {
      // In mono the right side plays nothing; a tail kept from the last
      // stereo block would burst out after a switch back.
      right.clear();
      audio.rightCleared[c] = true;
    }
  }
}

void Gorvane::processFrames(float** inputs, float** outputs, int frames) {
  GorvaneDesign& d = exchange.active();
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];

  // Settings, once per call.
  const AmpSettings settings = AmpSettings::from(
      paramValue[gp::kInput], paramValue[gp::kLow], paramValue[gp::kMid], paramValue[gp::kHigh],
      paramValue[gp::kContour], paramValue[gp::kPowerAmp], paramValue[gp::kDrive1], paramValue[gp::kMixPls],
      leadChannel != 0, boostOn != 0);
  const bool stereo = stereoOn != 0;
  const double outputGain = kGorvaneOutputGain * clampUnit(paramValue[gp::kVolume]);
  const double crossFeed = clampUnit(paramValue[gp::kLink]);
  double weight[kGorvaneCabinets];  // sign × volume
  double pan[kGorvaneCabinets];
  for (int c = 0; c < kGorvaneCabinets; ++c) {
    weight[c] = cabSign(paramValue[gp::kPhase1 + c]) * clampUnit(paramValue[gp::kVolume1 + c]);
    pan[c] = clampUnit(paramValue[gp::kPan1 + c]);
    const int enabled = enabledSetting[c];
    const int active = enabled != 0 && loaded[c] != 0 ? 1 : 0;
    CabSlot& left = audio.slot[c][0];
    CabSlot& right = audio.slot[c][1];
    if (audio.wasEnabled[c] != 0 && enabled == 0) {
      left.clear();
      right.clear();
      audio.rightCleared[c] = true;
    }
    audio.wasEnabled[c] = enabled;
    // The left slot carries the cabinet's filter settings (written by the
    // host threads); the right one follows them.
    left.useSetCutoffs();
    right.highPassHzInUse = left.highPassHzInUse;
    right.lowPassHzInUse = left.lowPassHzInUse;
    right.highPassOn.store(left.highPassOn.load(kRelaxed), kRelaxed);
    right.lowPassOn.store(left.lowPassOn.load(kRelaxed), kRelaxed);
    left.enabled.store(active, kRelaxed);
    right.enabled.store(active, kRelaxed);
    // A delay set at a larger capacity stays inside the lines.
    const int delay = std::clamp<int>(delaySetting[c], 0, audio.maxDelay);
    left.delayLength.store(delay, kRelaxed);
    right.delayLength.store(delay, kRelaxed);
    if (left.delayIndex >= std::max(delay, 1)) left.delayIndex = 0;
  }

  const bool cabinets = audio.fftSize == d.fftSize && audio.inputBlock[0] != nullptr && audio.blockLength > 0;
  const double toneStep = kTestToneRadians * d.period;
  if (!(d.toneStep == toneStep)) {
    d.toneStep = toneStep;
    d.toneFilled = 0;
  }
  const int toneNeeded = std::min(frames, GorvaneDesign::kToneCacheFrames);
  for (int k = d.toneFilled; k < toneNeeded; ++k) d.toneSin[k] = std::sin(toneStep * static_cast<double>(k));
  d.toneFilled = std::max(d.toneFilled, toneNeeded);
  // The amplifier runs a chunk of frames at a time; all inputs of a chunk
  // are read before any of its outputs is written (a host may process in
  // place).
  double xl[kAmpChunkFrames], xr[kAmpChunkFrames];
  float yl[kAmpChunkFrames], yr[kAmpChunkFrames];
  for (int start = 0; start < frames; start += kAmpChunkFrames) {
    const int chunk = std::min(kAmpChunkFrames, frames - start);
    for (int j = 0; j < chunk; ++j) {
      const int i = start + j;
      // The tone counts down to 0 at the call's last frame.
      const int k = frames - 1 - i;
      const double tone = kTestToneLevel * (k < GorvaneDesign::kToneCacheFrames
                                                ? d.toneSin[k]
                                                : std::sin(toneStep * static_cast<double>(k)));
      xl[j] = static_cast<double>(inL[i]) + tone;
      xr[j] = static_cast<double>(inR[i]) + tone;
    }
    if (stereo) {
      amplifyChunkPair(audio.amp[0], audio.ampFilters[0], audio.amp[1], audio.ampFilters[1], settings,
                       d.oversampling, d.overRate, xl, xr, yl, yr, chunk);
    } else {
      // The right channel's objects keep their states until stereo returns.
      amplifyChunk(audio.amp[0], audio.ampFilters[0], settings, d.oversampling, d.overRate, xl, yl, chunk);
    }
    for (int j = 0; j < chunk; ++j) {
      const int i = start + j;
      const double ampL = yl[j];
      const double ampR = stereo ? yr[j] : ampL;
      if (!cabinets) {
        outL[i] = 0.0f;
        outR[i] = 0.0f;
        continue;
      }
      const int pos = audio.blockPos;
      audio.inputBlock[0][pos] = ampL;
      audio.inputBlock[1][pos] = ampR;
      double delayedL[kGorvaneCabinets];
      double delayedR[kGorvaneCabinets] = {0.0, 0.0};
      for (int c = 0; c < kGorvaneCabinets; ++c) {
        CabSlot& left = audio.slot[c][0];
        CabSlot& right = audio.slot[c][1];
        // One delay position per cabinet for both sides.
        const int index = left.delayIndex;
        delayedL[c] = left.delayStep(pos);
        if (stereo) {
          right.delayIndex = index;
          delayedR[c] = right.delayStep(pos);
        }
      }
      double left, right;
      if (stereo) {
        const double g1 = weight[0] * delayedL[0] + crossFeed * weight[1] * delayedL[1];
        const double g2 = weight[1] * delayedR[1] + crossFeed * weight[0] * delayedR[0];
        left = (1.0 - pan[0]) * g1 + (1.0 - pan[1]) * g2;
        right = pan[0] * g1 + pan[1] * g2;
      } else {
        const double c1 = weight[0] * delayedL[0];
        const double c2 = weight[1] * delayedL[1];
        left = (1.0 - pan[0]) * c1 + (1.0 - pan[1]) * c2;
        right = pan[0] * c1 + pan[1] * c2;
      }
      outL[i] = static_cast<float>(outputGain * left);
      outR[i] = static_cast<float>(outputGain * right);
      if (pos == audio.blockLength - 1) runBlockStep(stereo);
      audio.blockPos = pos + 1 >= audio.blockLength ? 0 : pos + 1;
    }
  }
}
