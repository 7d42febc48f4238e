/*
 * Works out the amplifier's coefficients and gains and runs the oversampled chain, one sample at a
 * time or in chunks. A design fills an AmpFilters record, adopt hands its stage coefficients to
 * the channel, and AmpSettings::from turns the knobs into gains; all three come before processing.
 * Filter and stage states persist between calls, so samples must arrive in time order. The chunked
 * forms prepare float-rounded lanes and leave the work to runCascade.
 */
#include "gorvane/dsp/amp_chain.h"

#include <algorithm>
#include <cmath>

#include "core/clamp_unit.h"
#include "gorvane/dsp/amp_cascade.h"
#include "gorvane/dsp/low_shelf.h"
#include "gorvane/dsp/section_setups.h"
#include "gorvane/dsp/table_shaper.h"

void AmpFilters::design(double overRate) {
  for (int k = 0; k < kAmpStages; ++k) {
    // The block's own formulas on the stage's components; nothing else of a
    // stage depends on the rate.
    TriodeStage probe;
    probe.Rk = kGorvaneStages[k].Rk;
    probe.Ck = kGorvaneStages[k].Ck;
    probe.Ra = kGorvaneStages[k].Ra;
    probe.Rb = kGorvaneStages[k].Rb;
    probe.Cout = kGorvaneStages[k].Cout;
    // The components have to be set before this call, as both coefficients are read from the probe
    // right after it. The probe is then dropped.
    probe.setRate(overRate);
    kc[k] = probe.kc;
    ko[k] = probe.ko;
  }
  toneStack.setup(kToneC1, kToneC2, kToneC3, kToneR1, kToneR2, kToneR3, kToneR4, overRate);
  setupBiquadLowPass(kCleanLowPassHz, kAmpQ, overRate, cleanLowPass);
  setupBiquadLowPass(kLeadLowPassHz, kAmpQ, overRate, leadLowPass1);
  // Same design as leadLowPass1 but a separate object: the two sit before different stages, and
  // each needs its own history.
  setupBiquadLowPass(kLeadLowPassHz, kAmpQ, overRate, leadLowPass2);
  LowShelf::setup(kCleanShelfHz, kAmpQ, kCleanShelfGain, overRate, cleanShelf);
  LowShelf::setup(kLeadShelf1Hz, kAmpQ, kLeadShelf1Gain, overRate, leadShelf1);
  LowShelf::setup(kLeadShelf2Hz, kAmpQ, kLeadShelf2Gain, overRate, leadShelf2);
  setupBiquadHighPass(kDcBlockerHz, kAmpQ, overRate, dcBlocker);
}

AmpChannel::AmpChannel() : avx(ampAvxAvailable()) {
  // The coefficient sets are constants: loaded once, the histories start 0.
  up12.loadCoefficients(kHalfbandCoefs12);
  down12.loadCoefficients(kHalfbandCoefs12);
  up8.loadCoefficients(kHalfbandCoefs8);
  down8.loadCoefficients(kHalfbandCoefs8);
  up4.loadCoefficients(kHalfbandCoefs4);
  down4.loadCoefficients(kHalfbandCoefs4);
}

// The stages run on their own kc and ko, not on the record's. Without this step after a new design
// they would stay at the old rate while the filters already use the new one.
void AmpChannel::adopt(const AmpFilters& design) {
  for (int k = 0; k < kAmpStages; ++k) {
    stages[k].kc = design.kc[k];
    stages[k].ko = design.ko[k];
  }
}

// Gives 0.089125 at 0, about 0.299 at 0.5 and about 1 at 1. The curve is not quite monotonic: it
// dips to about 0.0878 near 0.037 before it rises.
double driveGainOf(double drive1) {
  const double v = clampUnit(drive1);
  return 0.9841 * v * v - 0.0732 * v + 0.089125;
}

// Rises over the whole range, from 0.0209 at 0 through about 0.0404 at 0.5 to about 0.0578 at 1.
double contourLevelOf(double contour) {
  const double c = clampUnit(contour);
  return (1.0298 * c - 0.1077 * c * c + 0.5225) * 0.04;
}

// Never mutes: 0 gives 0.1, 0.5 gives 0.55 and 1 gives 1.
double powerGainOf(double powerAmp) { return 0.1 + 0.9 * clampUnit(powerAmp); }

AmpSettings AmpSettings::from(double input, double low, double mid, double high, double contour,
                              double powerAmp, double drive1, double mix, bool lead, bool boost) {
  AmpSettings s;
  s.gain = clampUnit(input);
  s.low = clampUnit(low);
  s.mid = clampUnit(mid);
  s.high = clampUnit(high);
  s.contour = clampUnit(contour);
  // The raw knob can go in because the gain functions limit their argument themselves. Contour
  // acts twice: here as a level, and in the tone stack.
  s.contourLevel = contourLevelOf(contour);
  s.powerGain = powerGainOf(powerAmp);
  s.drive = driveGainOf(drive1);
  s.mix = clampUnit(mix);
  s.lead = lead;
  s.boost = boost;
  return s;
}

namespace {

// The preamplifier and everything after it on one oversampled sample; the
// pair's earlier sample goes through first, so every object sees its
// samples in time order.
double chainSample(AmpChannel& ch, AmpFilters& f, const AmpSettings& s, double overRate, double in) {
  double x = s.gain * in;
  double y;
  // Each branch has its own stages and filters, so the states of the branch not taken stand still
  // until it is selected again. From the soft clip on, both share one path.
  if (s.lead) {
    x = kLeadInputGain * x;
    ch.stages[kStageD].process(x, overRate);
    // Multiplied in the same order as leadPass does; another grouping could round differently and
    // break the bit-for-bit match with the chunked form.
    x = s.boost ? x * s.drive * kBoostDrive : x * s.drive;
    x = f.leadShelf1.step(x);
    x = f.leadLowPass1.step(x);
    ch.stages[kStageE].process(x, overRate);
    x = f.leadShelf2.step(x);
    x = f.leadLowPass2.step(x);
    ch.stages[kStageF].process(x, overRate);
    // Boost triples the level ahead of stage E but lowers the output factor from 0.52 to 0.42.
    y = x * (kLeadOutput - kBoostOutputDrop * (s.boost ? 1.0 : 0.0));
  } else {
    double sa = x;
    double sb = x;
    ch.stages[kStageA].process(sa, overRate);
    ch.stages[kStageB].process(sb, overRate);
    sb = f.cleanShelf.step(sb);
    // Not a constant-sum crossfade: mix 0 gives stage A alone, 0.5 gives 1.25 sb + 0.5 sa, and 1
    // gives 2.5 sb.
    x = (kCleanShelvedMix * s.mix * sb + (1.0 - s.mix) * sa) * s.drive;
    x = f.cleanLowPass.step(x);
    ch.stages[kStageC].process(x, overRate);
    y = x;
  }
  // Bends only the positive side, towards a ceiling of 40: an input of 40 becomes about 25.3,
  // while -40 stays -40.
  y = softClip(y);
  f.toneStack.process(s.low, s.mid, s.high, s.contour, y);
  // These gains come before the table shaper, so they set how far the signal reaches into its
  // curve as well as how loud it is.
  y = y * s.contourLevel * s.powerGain;
  TableShaper::process(y);
  return f.dcBlocker.step(y);
}

inline void pairStep(AmpChannel& ch, AmpFilters& f, const AmpSettings& s, double overRate, float e, float l,
                     float& ye, float& yl) {
  ye = static_cast<float>(chainSample(ch, f, s, overRate, e));
  yl = static_cast<float>(chainSample(ch, f, s, overRate, l));
}

}  // namespace

float amplify(AmpChannel& ch, AmpFilters& f, const AmpSettings& s, int oversampling, double overRate,
              double x) {
  float s0, s1;
  ch.up12.upsample(static_cast<float>(x), s0, s1);
  // The same factor as kFirstStageGain in runCascade; changing only one would make the two forms
  // differ. The later up-samplers get no such gain.
  s0 = 2.0f * s0;
  s1 = 2.0f * s1;
  float y0, y1;
  if (oversampling == 8) {
    float w[2];
    const float sk[2] = {s0, s1};
    // Runs depth first: s0 passes through the inner stages and back down before s1 enters. The two
    // loops make four pairStep calls, hence eight chain samples for one host sample.
    for (int k = 0; k < 2; ++k) {
      float r[2];
      ch.up8.upsample(sk[k], r[0], r[1]);
      float z[2];
      for (int j = 0; j < 2; ++j) {
        float q0, q1;
        ch.up4.upsample(r[j], q0, q1);
        pairStep(ch, f, s, overRate, q0, q1, y0, y1);
        z[j] = ch.down4.downsample(y0, y1);
      }
      w[k] = ch.down8.downsample(z[0], z[1]);
    }
    return ch.down12.downsample(w[0], w[1]);
  }
  if (oversampling == 4) {
    float w[2];
    const float sk[2] = {s0, s1};
    for (int k = 0; k < 2; ++k) {
      float r0, r1;
      ch.up8.upsample(sk[k], r0, r1);
      pairStep(ch, f, s, overRate, r0, r1, y0, y1);
      w[k] = ch.down8.downsample(y0, y1);
    }
    return ch.down12.downsample(w[0], w[1]);
  }
  pairStep(ch, f, s, overRate, s0, s1, y0, y1);
  return ch.down12.downsample(y0, y1);
}

void amplifyChunk(AmpChannel& ch, AmpFilters& f, const AmpSettings& s, int oversampling, double overRate,
                  const double* x, float* y, int n) {
  // The lane buffer holds 64 frames. With n = 100 only the first 64 are processed and the rest of
  // y stays unwritten, so callers split longer blocks.
  n = std::clamp(n, 0, kAmpChunkFrames);
  double low[kAmpChunkFrames];
  for (int i = 0; i < n; ++i) low[i] = static_cast<float>(x[i]);
  AmpChannel* const channels[1] = {&ch};
  AmpFilters* const filters[1] = {&f};
  if (ch.avx) {
    runCascadeMonoAvx(channels, filters, s, oversampling, overRate, low, n);
  } else {
    runCascade<double>(channels, filters, s, oversampling, overRate, low, n);
  }
  for (int i = 0; i < n; ++i) y[i] = static_cast<float>(low[i]);
}

void amplifyChunkPair(AmpChannel& left, AmpFilters& leftFilters, AmpChannel& right, AmpFilters& rightFilters,
                      const AmpSettings& s, int oversampling, double overRate, const double* xLeft,
                      const double* xRight, float* yLeft, float* yRight, int n) {
  n = std::clamp(n, 0, kAmpChunkFrames);
  LanePair low[kAmpChunkFrames];
  // Rounded as a vector: GCC 12 drops the rounding of float casts inside a
  // vector's braces when it vectorizes the loop.
  for (int i = 0; i < n; ++i) low[i] = Lanes<LanePair>::toFloat(LanePair{xLeft[i], xRight[i]});
  // Index 0 is the left lane and 1 the right, matching how low is filled above and unpacked below.
  // Both channels share one overRate, so both filter records must be designed for it.
  AmpChannel* const channels[2] = {&left, &right};
  AmpFilters* const filters[2] = {&leftFilters, &rightFilters};
  if (left.avx) {
    runCascadeStereoAvx(channels, filters, s, oversampling, overRate, low, n);
  } else {
    runCascade<LanePair>(channels, filters, s, oversampling, overRate, low, n);
  }
  for (int i = 0; i < n; ++i) {
    yLeft[i] = static_cast<float>(low[i][0]);
    yRight[i] = static_cast<float>(low[i][1]);
  }
}
