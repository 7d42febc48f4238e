// Oskel's audio path in chunks of host frames: per frame the pending
// redesign, smoothing, the anti-denormal tone and the input; then per chunk
// the up-sampling stages, the amplifier chain and the down-sampling stages,
// each over the whole chunk, the channels as lanes (both in stereo, the
// left alone in mono); then per frame the output level. Every block sees
// its samples in time order, so this equals running each host frame
// through the whole cascade in turn.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/clamp_unit.h"
#include "core/scoped_flush_denormals.h"
#include "sindra/oskel_cascade.h"
#include "sindra/oskel.h"

namespace {

using namespace oskel_chain;

constexpr double kSmoothingPole = 0.999;
constexpr double kSmoothingStep = 0.001;
// 1e-10 at 10 kHz (10000 times the family's filter constant): keeps the
// recursive states out of subnormal numbers.
constexpr double kToneLevel = 1e-10;
constexpr double kToneAngle = 62831.9304;
constexpr double kOutputScale = 1.25;

float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

}  // namespace

Oskel::Settings Oskel::loadSettings() const {
  Settings s;
  s.stereo = stereo.load();
  s.channel = channel.load();
  s.mode = mode.load();
  s.inputGainTarget = inputGainTarget.load();
  s.powerAmpTarget = powerAmpTarget.load();
  s.drive = driveTaper.load();
  s.low = lowTaper.load();
  s.mid = midValue.load();
  s.high = highValue.load();
  s.presence = presenceKnob.load();
  s.resonanceGain = resonanceGain.load();
  s.volume = clampUnit(static_cast<double>(paramValues[oskel_param::kSlot[oskel_param::kVolume]].load()));
  return s;
}

void Oskel::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  ScopedFlushDenormals flush;
  bool redesignDue = adoptPublishedDesign();
  if (sampleFrames <= 0 || !inputs || !outputs) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  Settings s = loadSettings();
  ChunkFrames f;
  VstInt32 i = 0;
  while (i < sampleFrames) {
    if (redesignDue || needsRedesign.load(std::memory_order_relaxed) != 0) {
      redesignOnAudioThread();
      redesignDue = false;
      s = loadSettings();  // the change that asked for it, and any beside it
    }
    // Frames up to the chunk's size, ending early where a redesign is due
    // before the next frame.
    const double toneStep = kToneAngle * period;
    if (!(tonePeriod == period)) {
      tonePeriod = period;
      std::fill(std::begin(toneTable), std::end(toneTable), std::numeric_limits<double>::quiet_NaN());
    }
    int n = 0;
    do {
      const VstInt32 frame = i + n;
      inputGain = kSmoothingPole * inputGain + kSmoothingStep * s.inputGainTarget;
      powerAmp = kSmoothingPole * powerAmp + kSmoothingStep * s.powerAmpTarget;
      f.inputGain[n] = inputGain;
      f.fourK[n] = saturationFactor(s.mode, powerAmp);
      // The tone runs with a counter that falls from sampleFrames - 1.
      const VstInt32 counter = sampleFrames - 1 - frame;
      double tone = counter < kToneTableLength ? toneTable[counter] : std::numeric_limits<double>::quiet_NaN();
      if (std::isnan(tone)) {
        tone = kToneLevel * std::sin(toneStep * static_cast<double>(counter));
        if (counter < kToneTableLength) toneTable[counter] = tone;
      }
      // All inputs of the chunk are read before any output is written: the
      // host may process in place.
      const float xl = finiteOrZero(inL[frame]);
      const float xr = s.stereo ? finiteOrZero(inR[frame]) : 0.0f;
      f.in[0][n] = static_cast<float>(xl + tone);
      f.in[1][n] = static_cast<float>(xr + tone);
      ++n;
    } while (n < kChunkFrames && i + n < sampleFrames &&
             needsRedesign.load(std::memory_order_relaxed) == 0);

    if (s.stereo) {
      ChannelBlock* const blocks[2] = {&left, &right};
      if (cascadeAvx) {
        runStereoCascadeAvx(blocks, f, n, activeOversampling, rate, s);
      } else {
        runCascade<LanePair>(blocks, f, n, activeOversampling, rate, s);
      }
    } else {
      ChannelBlock* const blocks[1] = {&left};
      if (cascadeAvx) {
        runMonoCascadeAvx(blocks, f, n, activeOversampling, rate, s);
      } else {
        runCascade<double>(blocks, f, n, activeOversampling, rate, s);
      }
      for (int j = 0; j < n; ++j) f.out[1][j] = f.out[0][j];
    }
    for (int j = 0; j < n; ++j) {
      outL[i + j] = static_cast<float>(s.volume * f.out[0][j] * kOutputScale);
      outR[i + j] = static_cast<float>(s.volume * f.out[1][j] * kOutputScale);
    }
    i += n;
  }
}
