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

template <int N>
void Oskel::preampSample(ChannelBlock* const (&b)[N], double (&x)[N], const Settings& s) {
  const bool raw = s.mode == kOskelRaw;
  for (int c = 0; c < N; ++c) b[c]->stageV1.process(x[c], rate);
  for (int c = 0; c < N; ++c) {
    ChannelFilters& f = b[c]->filters;
    (raw ? f.driveRaw : f.driveVintageModern).process(s.drive, &x[c]);
  }
  if (!raw) {
    for (int c = 0; c < N; ++c) x[c] = b[c]->filters.lowPassA.step(x[c]);
  }
  for (int c = 0; c < N; ++c) b[c]->stageV2.process(x[c], rate);
  for (int c = 0; c < N; ++c) {
    ChannelFilters& f = b[c]->filters;
    x[c] = f.couplingHp1.step(x[c]) * kAfterCoupling1;
    if (!raw) x[c] = f.lowPassB.step(x[c]);
    x[c] *= kPhaseInvertingGain;
    x[c] = f.inductorSection.step(f.couplingHp2.step(x[c]));
    if (!raw) x[c] = f.lowPassC.step(x[c]);
  }
  for (int c = 0; c < N; ++c) b[c]->stageV3.process(x[c], rate);
  for (int c = 0; c < N; ++c) {
    double v = x[c];
    if (v > kLimitKnee) v = kLimitKnee + kLimitSpan * tanhFromExp(2.0 * kLimitSlope * (v - kLimitKnee));
    x[c] = b[c]->filters.couplingHp3.step(v);
  }
}

template <int N>
void Oskel::powerAmpSample(ChannelBlock* const (&b)[N], double (&x)[N], const Settings& s) {
  const double P = powerAmp;
  const double k = s.mode == kOskelModern ? 0.01 * P : (0.005 + 0.0025 * s.mode) * P;
  // sat(x) = tanh(2 k x).
  auto sat = [k](double v) { return tanhFromExp(4.0 * k * v); };
  for (int c = 0; c < N; ++c) {
    ChannelFilters& f = b[c]->filters;
    double v = x[c];
    if (s.channel == kOskelOrange) {
      switch (s.mode) {
        case kOskelRaw:
          v = sat(f.shelfOrangeRaw.step(f.peakOrangeRaw.filter.step(v))) * kOrangeRawOut;
          break;
        case kOskelVintage:
          v = f.shelfOrangeVintage2.step(f.shelfOrangeVintage1.step(f.peakOrangeVintage.filter.step(v)));
          v = sat(v) * kOrangeVintageOut;
          break;
        default:
          v = sat(v);
          f.resonanceOrange.process(s.resonanceGain, resonanceFreq, &v);
          v = f.shelfOrangeModern2.step(f.shelfOrangeModern1.step(v)) * kOrangeModernOut;
          break;
      }
    } else {
      switch (s.mode) {
        case kOskelRaw:
          v = sat(f.shelfRedRaw.step(f.peakRedRaw.filter.step(v))) * kRedRawOut;
          break;
        case kOskelVintage:
          v = sat(f.shelfRedVintage.step(f.peakRedVintage.filter.step(v))) * kRedVintageOut;
          break;
        default:
          v = sat(v);
          f.resonanceRed.process(s.resonanceGain, resonanceFreq, &v);
          v = f.shelfRedModern.step(v) * kRedModernOut;
          break;
      }
    }
    x[c] = v;
  }
}

// Each record sees the pair's samples in time order; as every step keeps
// its own state, running s0 through the whole chain and then s1 is the
// same as running each step on s0 and then s1.
void Oskel::processPreamp(ChannelBlock& b, double& s0, double& s1, const Settings& s) {
  ChannelBlock* const blocks[1] = {&b};
  for (double* v : {&s0, &s1}) {
    double x[1] = {*v};
    preampSample<1>(blocks, x, s);
    *v = x[0];
  }
}

void Oskel::processPowerAmp(ChannelBlock& b, double& s0, double& s1, const Settings& s) {
  ChannelBlock* const blocks[1] = {&b};
  for (double* v : {&s0, &s1}) {
    double x[1] = {*v};
    powerAmpSample<1>(blocks, x, s);
    *v = x[0];
  }
}

template <int N>
void Oskel::runPair(ChannelBlock* const (&b)[N], double (&s0)[N], double (&s1)[N], float (&p0)[N],
                    float (&p1)[N], const Settings& s) {
  for (int k = 0; k < 2; ++k) {
    double (&x)[N] = k == 0 ? s0 : s1;
    float (&p)[N] = k == 0 ? p0 : p1;
    preampSample<N>(b, x, s);
    for (int c = 0; c < N; ++c) {
      ChannelFilters& f = b[c]->filters;
      PresenceToneStack& tone = s.channel == kOskelOrange
                                    ? (s.mode == kOskelModern ? f.toneOrangeModern : f.toneOrangeRawVintage)
                                    : (s.mode == kOskelModern ? f.toneRedModern : f.toneRedRawVintage);
      tone.process(s.presence, s.high, s.mid, s.low, &x[c]);
    }
    powerAmpSample<N>(b, x, s);
    for (int c = 0; c < N; ++c) p[c] = static_cast<float>(b[c]->filters.outputHighPass.step(x[c]));
  }
}

template <int N>
void Oskel::runChannels(ChannelBlock* const (&b)[N], const float (&x)[N], float (&y)[N], const Settings& s) {
  double g0[N], g1[N];
  for (int c = 0; c < N; ++c) {
    float a0, a1;
    b[c]->up1.upsample(x[c], a0, a1);
    g0[c] = a0 * inputGain;
    g1[c] = a1 * inputGain;
  }
  float d0[N], d1[N];
  if (activeOversampling < 4) {
    runPair<N>(b, g0, g1, d0, d1, s);
  } else {
    for (int i = 0; i < 2; ++i) {
      const double (&g)[N] = i == 0 ? g0 : g1;
      float (&d)[N] = i == 0 ? d0 : d1;
      double u0[N], u1[N];
      for (int c = 0; c < N; ++c) {
        float a, bb;
        b[c]->up2.upsample(static_cast<float>(g[c]), a, bb);
        u0[c] = a;
        u1[c] = bb;
      }
      float e0[N], e1[N];
      if (activeOversampling < 8) {
        runPair<N>(b, u0, u1, e0, e1, s);
      } else {
        for (int j = 0; j < 2; ++j) {
          const double (&u)[N] = j == 0 ? u0 : u1;
          float (&e)[N] = j == 0 ? e0 : e1;
          double c0[N], c1[N];
          for (int c = 0; c < N; ++c) {
            float a, bb;
            b[c]->up3.upsample(static_cast<float>(u[c]), a, bb);
            c0[c] = a;
            c1[c] = bb;
          }
          float q0[N], q1[N];
          runPair<N>(b, c0, c1, q0, q1, s);
          for (int c = 0; c < N; ++c) e[c] = b[c]->down3.downsample(q0[c], q1[c]);
        }
      }
      for (int c = 0; c < N; ++c) d[c] = b[c]->down2.downsample(e0[c], e1[c]);
    }
  }
  for (int c = 0; c < N; ++c) y[c] = b[c]->down1.downsample(d0[c], d1[c]);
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

    float l, r;
    if (s.stereo) {
      ChannelBlock* const blocks[2] = {&left, &right};
      const float x[2] = {static_cast<float>(xl + tone), static_cast<float>(xr + tone)};
      float y[2];
      runChannels<2>(blocks, x, y, s);
      l = static_cast<float>(s.volume * y[0] * kOutputScale);
      r = static_cast<float>(s.volume * y[1] * kOutputScale);
    } else {
      ChannelBlock* const blocks[1] = {&left};
      const float x[1] = {static_cast<float>(xl + tone)};
      float y[1];
      runChannels<1>(blocks, x, y, s);
      l = r = static_cast<float>(s.volume * y[0] * kOutputScale);
    }
    outL[i] = l;
    outR[i] = r;
  }
}
