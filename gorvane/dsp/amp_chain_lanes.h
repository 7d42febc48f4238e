// Gorvane's amplifier at the oversampled rate over a lane type: double for
// the left channel alone (mono), LanePair for left and right side by side
// (stereo). load() takes the states and coefficients in use from the
// channels' records, run() filters a whole chunk of oversampled samples,
// store() writes the states back. Per lane every block does the operations
// of its scalar step in the chain's order, so the results equal a
// per-sample run of the blocks bit for bit.
//
// The chain over a chunk is skewed: each pass of the loop runs the first
// group of blocks on sample t, the second on t - 1, and so on. The triode
// stages' recurrences are long and independent of each other, so the
// processor overlaps them instead of waiting for each in turn.
//
// Audio thread only; no allocation.
#pragma once

#include <algorithm>
#include <cmath>

#include "amp/biquad_lanes.h"
#include "amp/lanes.h"
#include "amp/triode_stage_lanes.h"
#include "gorvane/dsp/amp_chain.h"
#include "gorvane/dsp/shaper_table.h"
#include "gorvane/dsp/table_shaper.h"
#include "gorvane/dsp/tone_stack.h"

static_assert(kGorvaneTriodeModel.coefCount == 13, "the lanes' curve length");

// ToneStack::process with the coefficients of the chunk's knobs (the
// records are prepared before load()).
template <typename V>
struct ToneStackLanes {
  using L = Lanes<V>;
  V B0, B1, B2, B3, A1, A2, A3;
  V s1, s2, s3;

  void load(ToneStack* const* r) {
    for (int c = 0; c < L::kCount; ++c) {
      const ToneStack& t = *r[c];
      L::set(B0, c, t.B0);
      L::set(B1, c, t.B1);
      L::set(B2, c, t.B2);
      L::set(B3, c, t.B3);
      L::set(A1, c, t.A1);
      L::set(A2, c, t.A2);
      L::set(A3, c, t.A3);
      L::set(s1, c, t.s1);
      L::set(s2, c, t.s2);
      L::set(s3, c, t.s3);
    }
  }
  void store(ToneStack* const* r) const {
    for (int c = 0; c < L::kCount; ++c) {
      r[c]->s1 = L::get(s1, c);
      r[c]->s2 = L::get(s2, c);
      r[c]->s3 = L::get(s3, c);
    }
  }

  V step(V x) {
    const V zero = L::splat(0.0);
    const V y = B0 * x + s1;
    const V n1 = B1 * x + s2 - A1 * y;
    const V n2 = B2 * x + s3 - A2 * y;
    const V n3 = B3 * x - A3 * y;
    const auto ok = L::finite(y);
    s1 = L::select(ok, n1, zero);
    s2 = L::select(ok, n2, zero);
    s3 = L::select(ok, n3, zero);
    return L::select(ok, y, zero);
  }
};

// softClip per lane; the exponential only in the lanes above 0.
template <typename V>
inline V softClipLanes(V y) {
  using L = Lanes<V>;
  const auto above = L::lt(L::splat(0.0), y);
  if (L::any(above)) {
    for (int c = 0; c < L::kCount; ++c) {
      if (L::lane(above, c)) L::set(y, c, softClip(L::get(y, c)));
    }
  }
  return y;
}

// TableShaper::process per lane: the row index and the table reads per
// lane, the interpolation side by side. Lanes at or beyond the clamps (and
// NaN, read as 0) take a harmless index and their constant at the end.
template <typename V>
inline V tableShaperLanes(V x) {
  using L = Lanes<V>;
  using namespace table_shaper;
  x = L::select(L::isNan(x), L::splat(0.0), x);
  const auto low = L::negate(L::lt(L::splat(kClampLow), x));  // x <= kClampLow
  const auto high = L::ge(x, L::splat(kClampHigh));
  x = L::select(L::either(low, high), L::splat(0.0), x);
  // Above 0 for every x inside the clamps, so truncation is the floor.
  const V row = L::splat(kRowsPerUnit) * x + L::splat(kRowOfZero);
  V x0, x1, p0, p1, p2, p3;
  for (int c = 0; c < L::kCount; ++c) {
    const int k = std::clamp(static_cast<int>(L::get(row, c)), kFirstRow, kLastRow);
    const double* r = kShaperTable.data() + 2 * k;
    L::set(x0, c, r[0]);
    L::set(x1, c, r[2]);
    L::set(p0, c, k <= 1 ? 0.0 : r[-1]);
    L::set(p1, c, r[1]);
    L::set(p2, c, r[3]);
    L::set(p3, c, r[5]);
  }
  const V two = L::splat(2.0), three = L::splat(3.0);
  const V t = (x - x0) / (x1 - x0);
  const V m1 = (p2 - p0) / two;
  const V m2 = (p3 - p1) / two;
  const V y = p1 + m1 * t + (three * (p2 - p1) - two * m1 - m2) * t * t + (two * (p1 - p2) + m1 + m2) * t * t * t;
  return L::select(low, L::splat(kShaperTable[1]),
                   L::select(high, L::splat(kShaperTable[2 * kShaperRows - 1]), y));
}

template <typename V>
struct AmpChainLanes {
  using L = Lanes<V>;

  // Clean: stages A, B, C; lead: D, E, F.
  TriodeStageLanes<V, 13> first, second, third;
  // Clean: the shelf and the low-pass; lead: shelf 1, low-pass 1, shelf 2,
  // low-pass 2.
  BiquadLanes<V> shelf1, lowPass1, shelf2, lowPass2;
  ToneStackLanes<V> tone;
  BiquadLanes<V> dcBlocker;
  bool lead = false, boost = false;
  V gain, drive, shelvedMix, directMix, leadOutput, contourLevel, powerGain;

  void load(AmpChannel* const* ch, AmpFilters* const* f, const AmpSettings& s, double overRate) {
    constexpr int n = L::kCount;
    lead = s.lead;
    boost = s.boost;
    gain = L::splat(s.gain);
    drive = L::splat(s.drive);
    shelvedMix = L::splat(kCleanShelvedMix * s.mix);
    directMix = L::splat(1.0 - s.mix);
    leadOutput = L::splat(kLeadOutput - kBoostOutputDrop * (s.boost ? 1.0 : 0.0));
    contourLevel = L::splat(s.contourLevel);
    powerGain = L::splat(s.powerGain);
    const int base = lead ? kStageD : kStageA;
    TriodeStageLanes<V, 13>* stages[3] = {&first, &second, &third};
    for (int k = 0; k < 3; ++k) {
      TriodeStage* st[n];
      for (int c = 0; c < n; ++c) st[c] = &ch[c]->stages[base + k];
      stages[k]->load(st, overRate);
    }
    ToneStack* t[n];
    for (int c = 0; c < n; ++c) {
      t[c] = &f[c]->toneStack;
      t[c]->prepare(s.low, s.mid, s.high, s.contour);
    }
    tone.load(t);
    forEachBiquad(f, [](BiquadLanes<V>& lanes, Biquad* const* r) { lanes.load(r); });
  }

  void store(AmpChannel* const* ch, AmpFilters* const* f) {
    constexpr int n = L::kCount;
    const int base = lead ? kStageD : kStageA;
    TriodeStageLanes<V, 13>* stages[3] = {&first, &second, &third};
    for (int k = 0; k < 3; ++k) {
      TriodeStage* st[n];
      for (int c = 0; c < n; ++c) st[c] = &ch[c]->stages[base + k];
      stages[k]->store(st);
    }
    ToneStack* t[n];
    for (int c = 0; c < n; ++c) t[c] = &f[c]->toneStack;
    tone.store(t);
    forEachBiquad(f, [](BiquadLanes<V>& lanes, Biquad* const* r) { lanes.store(r); });
  }

  // The chain on n oversampled samples in place (float values in, the
  // DC blocker's output rounded to float out).
  void run(V* __restrict x, int n) {
    if (lead) {
      for (int t = 0; t < n + 3; ++t) {
        if (t < n) x[t] = leadA(x[t]);
        if (t >= 1 && t <= n) x[t - 1] = leadB(x[t - 1]);
        if (t >= 2 && t <= n + 1) x[t - 2] = leadC(x[t - 2]);
        if (t >= 3) x[t - 3] = output(x[t - 3]);
      }
    } else {
      for (int t = 0; t < n + 2; ++t) {
        if (t < n) x[t] = cleanA(x[t]);
        if (t >= 1 && t <= n) x[t - 1] = cleanB(x[t - 1]);
        if (t >= 2) x[t - 2] = output(x[t - 2]);
      }
    }
  }

 private:
  template <typename F>
  void forEachBiquad(AmpFilters* const* f, F&& each) {
    constexpr int n = L::kCount;
    auto pick = [&](Biquad AmpFilters::*member, BiquadLanes<V>& lanes) {
      Biquad* r[n];
      for (int c = 0; c < n; ++c) r[c] = &(f[c]->*member);
      each(lanes, r);
    };
    if (lead) {
      pick(&AmpFilters::leadShelf1, shelf1);
      pick(&AmpFilters::leadLowPass1, lowPass1);
      pick(&AmpFilters::leadShelf2, shelf2);
      pick(&AmpFilters::leadLowPass2, lowPass2);
    } else {
      pick(&AmpFilters::cleanShelf, shelf1);
      pick(&AmpFilters::cleanLowPass, lowPass1);
    }
    pick(&AmpFilters::dcBlocker, dcBlocker);
  }

  // Stages A and B side by side, the shelved mix and the low-pass.
  V cleanA(V in) {
    const V x = gain * in;
    const V sa = first.process(x);
    const V sb = shelf1.step(second.process(x));
    return lowPass1.step((shelvedMix * sb + directMix * sa) * drive);
  }
  V cleanB(V x) { return softClipLanes(third.process(x)); }

  V leadA(V in) {
    V x = L::splat(kLeadInputGain) * (gain * in);
    x = first.process(x);
    x = boost ? x * drive * L::splat(kBoostDrive) : x * drive;
    return lowPass1.step(shelf1.step(x));
  }
  V leadB(V x) { return lowPass2.step(shelf2.step(second.process(x))); }
  V leadC(V x) { return softClipLanes(third.process(x) * leadOutput); }

  // Tone stack, power amplifier, shaper and DC blocker.
  V output(V y) {
    y = tone.step(y);
    y = y * contourLevel * powerGain;
    y = tableShaperLanes(y);
    return L::toFloat(dcBlocker.step(y));
  }
};
