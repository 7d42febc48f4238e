// Oskel's audio path: per host sample the pending redesign, smoothing, the
// anti-denormal tone, up-sampling, the amplifier chain on every pair of
// oversampled samples, down-sampling and the output level.
#include <cmath>

#include "core/clamp_unit.h"
#include "core/scoped_flush_denormals.h"
#include "sindra/dsp/tanh_from_exp.h"
#include "sindra/oskel.h"

namespace {

constexpr double kSmoothingPole = 0.999;
constexpr double kSmoothingStep = 0.001;
// 1e-10 at 10 kHz (10000 times the family's filter constant): keeps the
// recursive states out of subnormal numbers.
constexpr double kToneLevel = 1e-10;
constexpr double kToneAngle = 62831.9304;
constexpr double kOutputScale = 1.25;

// Preamp gains between the second and third stage.
constexpr double kAfterCoupling1 = 0.68;
constexpr double kPhaseInvertingGain = -1.8687;
// Soft limit of the third stage's plate swing: 300 V + 55 V tanh(0.018 dv).
constexpr double kLimitKnee = 300.0;
constexpr double kLimitSpan = 55.0;
constexpr double kLimitSlope = 0.018;

// Output factors of the six voicings.
constexpr double kOrangeRawOut = 5.95, kOrangeVintageOut = 1.82, kOrangeModernOut = 2.16;
constexpr double kRedRawOut = 3.75, kRedVintageOut = 1.14, kRedModernOut = 1.2;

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

void Oskel::processPreamp(ChannelBlock& b, double& s0, double& s1, const Settings& s) {
  ChannelFilters& f = b.filters;
  const bool raw = s.mode == kOskelRaw;
  PotNetwork& drive = raw ? f.driveRaw : f.driveVintageModern;
  // Each record sees s0 and then s1: the same as running s0 through the
  // whole chain first.
  for (double* v : {&s0, &s1}) {
    double x = *v;
    b.stageV1.process(x, rate);
    drive.process(s.drive, &x);
    if (!raw) x = f.lowPassA.step(x);
    b.stageV2.process(x, rate);
    x = f.couplingHp1.step(x);
    x *= kAfterCoupling1;
    if (!raw) x = f.lowPassB.step(x);
    x *= kPhaseInvertingGain;
    x = f.couplingHp2.step(x);
    x = f.inductorSection.step(x);
    if (!raw) x = f.lowPassC.step(x);
    b.stageV3.process(x, rate);
    if (x > kLimitKnee) x = kLimitKnee + kLimitSpan * tanhFromExp(2.0 * kLimitSlope * (x - kLimitKnee));
    *v = f.couplingHp3.step(x);
  }
}

void Oskel::processPowerAmp(ChannelBlock& b, double& s0, double& s1, const Settings& s) {
  ChannelFilters& f = b.filters;
  const double P = powerAmp;
  const double k = s.mode == kOskelModern ? 0.01 * P : (0.005 + 0.0025 * s.mode) * P;
  // sat(x) = tanh(2 k x).
  auto sat = [k](double x) { return tanhFromExp(4.0 * k * x); };
  for (double* v : {&s0, &s1}) {
    double x = *v;
    if (s.channel == kOskelOrange) {
      switch (s.mode) {
        case kOskelRaw:
          x = sat(f.shelfOrangeRaw.step(f.peakOrangeRaw.filter.step(x))) * kOrangeRawOut;
          break;
        case kOskelVintage:
          x = f.shelfOrangeVintage2.step(f.shelfOrangeVintage1.step(f.peakOrangeVintage.filter.step(x)));
          x = sat(x) * kOrangeVintageOut;
          break;
        default:
          x = sat(x);
          f.resonanceOrange.process(s.resonanceGain, resonanceFreq, &x);
          x = f.shelfOrangeModern2.step(f.shelfOrangeModern1.step(x)) * kOrangeModernOut;
          break;
      }
    } else {
      switch (s.mode) {
        case kOskelRaw:
          x = sat(f.shelfRedRaw.step(f.peakRedRaw.filter.step(x))) * kRedRawOut;
          break;
        case kOskelVintage:
          x = sat(f.shelfRedVintage.step(f.peakRedVintage.filter.step(x))) * kRedVintageOut;
          break;
        default:
          x = sat(x);
          f.resonanceRed.process(s.resonanceGain, resonanceFreq, &x);
          x = f.shelfRedModern.step(x) * kRedModernOut;
          break;
      }
    }
    *v = x;
  }
}

void Oskel::runPair(ChannelBlock& b, double& s0, double& s1, float& p0, float& p1, const Settings& s) {
  processPreamp(b, s0, s1, s);
  ChannelFilters& f = b.filters;
  PresenceToneStack& tone = s.channel == kOskelOrange
                                ? (s.mode == kOskelModern ? f.toneOrangeModern : f.toneOrangeRawVintage)
                                : (s.mode == kOskelModern ? f.toneRedModern : f.toneRedRawVintage);
  tone.process(s.presence, s.high, s.mid, s.low, &s0);
  tone.process(s.presence, s.high, s.mid, s.low, &s1);
  processPowerAmp(b, s0, s1, s);
  p0 = static_cast<float>(f.outputHighPass.step(s0));
  p1 = static_cast<float>(f.outputHighPass.step(s1));
}

float Oskel::runChannel(ChannelBlock& b, float x, const Settings& s) {
  float a0, a1;
  b.up1.upsample(x, a0, a1);
  const double g[2] = {a0 * inputGain, a1 * inputGain};
  float d[2];
  if (activeOversampling < 4) {
    double s0 = g[0], s1 = g[1];
    runPair(b, s0, s1, d[0], d[1], s);
    return b.down1.downsample(d[0], d[1]);
  }
  for (int i = 0; i < 2; ++i) {
    float u0, u1;
    b.up2.upsample(static_cast<float>(g[i]), u0, u1);
    float e[2];
    if (activeOversampling < 8) {
      double s0 = u0, s1 = u1;
      runPair(b, s0, s1, e[0], e[1], s);
    } else {
      const float u[2] = {u0, u1};
      for (int j = 0; j < 2; ++j) {
        float c0, c1;
        b.up3.upsample(u[j], c0, c1);
        double s0 = c0, s1 = c1;
        float p0, p1;
        runPair(b, s0, s1, p0, p1, s);
        e[j] = b.down3.downsample(p0, p1);
      }
    }
    d[i] = b.down2.downsample(e[0], e[1]);
  }
  return b.down1.downsample(d[0], d[1]);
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
  for (VstInt32 i = 0; i < sampleFrames; ++i) {
    if (redesignDue || needsRedesign.load(std::memory_order_relaxed) != 0) {
      redesignOnAudioThread();
      redesignDue = false;
      s = loadSettings();  // the change that asked for it, and any beside it
    }
    inputGain = kSmoothingPole * inputGain + kSmoothingStep * s.inputGainTarget;
    powerAmp = kSmoothingPole * powerAmp + kSmoothingStep * s.powerAmpTarget;

    // The tone runs with a counter that falls from sampleFrames - 1.
    const double n = static_cast<double>(sampleFrames - 1 - i);
    const double tone = kToneLevel * std::sin(kToneAngle * period * n);
    // Read both inputs before writing: the host may process in place.
    const float xl = finiteOrZero(inL[i]);
    const float xr = s.stereo ? finiteOrZero(inR[i]) : 0.0f;

    const float yl = runChannel(left, static_cast<float>(xl + tone), s);
    const float l = static_cast<float>(s.volume * yl * kOutputScale);
    float r = l;
    if (s.stereo) {
      const float yr = runChannel(right, static_cast<float>(xr + tone), s);
      r = static_cast<float>(s.volume * yr * kOutputScale);
    }
    outL[i] = l;
    outR[i] = r;
  }
}
