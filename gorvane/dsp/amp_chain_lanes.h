// Gorvane's amplifier at the oversampled rate over a lane type: double for
// the left channel alone (mono), LanePair for left and right side by side
// (stereo). load() takes the states and coefficients in use from the
// channels' records, run() filters a whole chunk of oversampled samples,
// store() writes the states back. Per lane every block does the operations
// of its scalar step in the chain's order, so the results equal a
// per-sample run of the blocks bit for bit.
//
// The chain over a chunk is skewed: each pass of the loop runs the first
// triode stage on sample t, the second on t - 1, and so on, their
// operations interleaved. The stages' recurrences are long and independent
// of each other, so the processor overlaps them instead of waiting for
// each in turn. The blocks after the last stage (soft clip, tone stack,
// power amplifier, shaper, DC blocker) then run in passes of their own over
// the chunk, which keeps the stages' loop short.
//
// Internal linkage, as the shared lane blocks: each file that runs the
// chain compiles its own copy for its own instruction set.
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

namespace {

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
    if (L::all(ok)) [[likely]] {
      s1 = n1;
      s2 = n2;
      s3 = n3;
      return y;
    }
    s1 = L::select(ok, n1, zero);
    s2 = L::select(ok, n2, zero);
    s3 = L::select(ok, n3, zero);
    return L::select(ok, y, zero);
  }
};

// softClip per lane; the exponential only in the lanes above 0.
template <typename V>
[[gnu::always_inline]] inline V softClipLanes(V y) {
  using L = Lanes<V>;
  const auto above = L::lt(L::splat(0.0), y);
  if (L::any(above)) {
    for (int c = 0; c < L::kCount; ++c) {
      if (L::lane(above, c)) L::set(y, c, softClip(L::get(y, c)));
    }
  }
  return y;
}

// The table rows a shaper step reads around row k of each lane: y(k-1),
// x(k), y(k), x(k+1), y(k+1), y(k+2). row holds the rows already limited
// to kFirstRow..kLastRow (whole numbers after truncation).
template <typename V>
struct ShaperRows {
  V p0, x0, p1, x1, p2, p3;
};

// The reads for a lane type; other lane types add their own.
template <typename V>
struct ShaperGather;

template <>
struct ShaperGather<double> {
  static ShaperRows<double> read(double row) {
    const double* r = kShaperTable.data() + 2 * static_cast<int>(row);
    return {r[-1], r[0], r[1], r[2], r[3], r[5]};
  }
};

template <>
struct ShaperGather<LanePair> {
  static ShaperRows<LanePair> read(LanePair row) {
#if defined(__SSE2__)
    // Both indices in one conversion; each lane's rows are read as pairs of
    // neighbours and sorted into the vectors.
    const __m128i k = _mm_cvttpd_epi32(static_cast<__m128d>(row));
    const double* r0 = kShaperTable.data() + 2 * _mm_cvtsi128_si32(k);
    const double* r1 = kShaperTable.data() + 2 * _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1));
    const __m128d a0 = _mm_loadu_pd(r0 - 1), a1 = _mm_loadu_pd(r1 - 1);  // y(k-1), x(k)
    const __m128d b0 = _mm_loadu_pd(r0 + 1), b1 = _mm_loadu_pd(r1 + 1);  // y(k), x(k+1)
    const __m128d c0 = _mm_load_sd(r0 + 3), c1 = _mm_load_sd(r1 + 3);    // y(k+1)
    const __m128d d0 = _mm_load_sd(r0 + 5), d1 = _mm_load_sd(r1 + 5);    // y(k+2)
    return {static_cast<LanePair>(_mm_unpacklo_pd(a0, a1)), static_cast<LanePair>(_mm_unpackhi_pd(a0, a1)),
            static_cast<LanePair>(_mm_unpacklo_pd(b0, b1)), static_cast<LanePair>(_mm_unpackhi_pd(b0, b1)),
            static_cast<LanePair>(_mm_unpacklo_pd(c0, c1)), static_cast<LanePair>(_mm_unpacklo_pd(d0, d1))};
#else
    const ShaperRows<double> l = ShaperGather<double>::read(row[0]), r = ShaperGather<double>::read(row[1]);
    return {{l.p0, r.p0}, {l.x0, r.x0}, {l.p1, r.p1}, {l.x1, r.x1}, {l.p2, r.p2}, {l.p3, r.p3}};
#endif
  }
};

// TableShaper::process per lane. Lanes at or beyond the clamps (and NaN)
// are read at 0 and take their constant at the end (NaN keeps the curve at
// 0). The row is limited before the truncation, which gives the same index
// as limiting the truncated row (the limit is a whole number); inside the
// clamps 10 x + 1999 is never below the first row, so only the upper limit
// can act.
template <typename V>
[[gnu::always_inline]] inline V tableShaperLanes(V in) {
  using L = Lanes<V>;
  using namespace table_shaper;
  static_assert(kFirstRow > 1, "every row read has a row before it");
  static_assert(kRowsPerUnit * kClampLow + kRowOfZero == kFirstRow, "the first row is the lower clamp's");
  // Mostly every lane lies inside the clamps (NaN does not).
  const auto inside = L::both(L::lt(L::splat(kClampLow), in), L::lt(in, L::splat(kClampHigh)));
  const bool allInside = L::all(inside);
  const V x = allInside ? in : L::select(inside, in, L::splat(0.0));
  // Above 0, where truncation is the floor.
  V row = L::splat(kRowsPerUnit) * x + L::splat(kRowOfZero);
  row = L::select(L::lt(L::splat(kLastRow), row), L::splat(kLastRow), row);
  const ShaperRows<V> r = ShaperGather<V>::read(row);
  // Halving by a product: both give x/2 correctly rounded.
  const V two = L::splat(2.0), three = L::splat(3.0), half = L::splat(0.5);
  const V t = (x - r.x0) / (r.x1 - r.x0);
  const V m1 = (r.p2 - r.p0) * half;
  const V m2 = (r.p3 - r.p1) * half;
  V y = r.p1 + m1 * t + (three * (r.p2 - r.p1) - two * m1 - m2) * t * t +
        (two * (r.p1 - r.p2) + m1 + m2) * t * t * t;
  if (allInside) return y;
  y = L::select(L::ge(L::splat(kClampLow), in), L::splat(kShaperTable[1]), y);
  return L::select(L::ge(in, L::splat(kClampHigh)), L::splat(kShaperTable[2 * kShaperRows - 1]), y);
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
  // DC blocker's output rounded to float out). Each pass runs the first
  // stage on sample t, the second on t - 1 and the third on t - 2 (clean:
  // A and B on t, C on t - 1), their operations interleaved; the blocks
  // between the stages hand their results to the next pass.
  void run(V* __restrict x, int n) {
    runStages(x, n);
    // Past the last stage: each block in a pass of its own over the chunk.
    for (int i = 0; i < n; ++i) x[i] = softClipLanes(x[i]);
    for (int i = 0; i < n; ++i) x[i] = tone.step(x[i]) * contourLevel * powerGain;
    for (int i = 0; i < n; ++i) x[i] = tableShaperLanes(x[i]);
    for (int i = 0; i < n; ++i) x[i] = L::toFloat(dcBlocker.step(x[i]));
  }

  // The stages and the filters between them, up to the last stage's
  // output (lead: times the output factor).
  void runStages(V* __restrict x, int n) {
    V toNext = L::splat(0.0), toLast = L::splat(0.0);
    if (lead) {
      // Passes t = 0 and 1 fill the skew, n and n + 1 drain it.
      if (n == 1) {
        leadPass<true, false, false>(x, 0, toNext, toLast);
        leadPass<false, true, false>(x, 1, toNext, toLast);
        leadPass<false, false, true>(x, 2, toNext, toLast);
        return;
      }
      if (n < 2) return;
      leadPass<true, false, false>(x, 0, toNext, toLast);
      leadPass<true, true, false>(x, 1, toNext, toLast);
      for (int t = 2; t < n; ++t) leadPass<true, true, true>(x, t, toNext, toLast);
      leadPass<false, true, true>(x, n, toNext, toLast);
      leadPass<false, false, true>(x, n + 1, toNext, toLast);
    } else {
      if (n < 1) return;
      cleanPass<true, false>(x, 0, toNext);
      for (int t = 1; t < n; ++t) cleanPass<true, true>(x, t, toNext);
      cleanPass<false, true>(x, n, toNext);
    }
  }

 protected:
  // One lead pass: stage D on sample t (when D), E on t - 1 (E), F on
  // t - 2 (F); toE and toF carry the filtered stage outputs to the next
  // pass.
  template <bool D, bool E, bool F>
  [[gnu::always_inline]] void leadPass(V* __restrict x, int t, V& toE, V& toF) {
    V xd = D ? L::splat(kLeadInputGain) * (gain * x[t]) : L::splat(0.0);
    V xe = toE, xf = toF;
    if constexpr (D && E && F) {
      processInterleaved(first, xd, second, xe, third, xf);
    } else {
      if constexpr (D) xd = first.process(xd);
      if constexpr (E) xe = second.process(xe);
      if constexpr (F) xf = third.process(xf);
    }
    if constexpr (F) x[t - 2] = xf * leadOutput;
    if constexpr (E) toF = lowPass2.step(shelf2.step(xe));
    if constexpr (D) {
      xd = boost ? xd * drive * L::splat(kBoostDrive) : xd * drive;
      toE = lowPass1.step(shelf1.step(xd));
    }
  }

  // One clean pass: stages A and B on sample t (when AB), C on t - 1 (C).
  template <bool AB, bool C>
  [[gnu::always_inline]] void cleanPass(V* __restrict x, int t, V& toC) {
    V xa = AB ? gain * x[t] : L::splat(0.0);
    V xb = xa, xc = toC;
    if constexpr (AB && C) {
      processInterleaved(first, xa, second, xb, third, xc);
    } else {
      if constexpr (AB) {
        xa = first.process(xa);
        xb = second.process(xb);
      }
      if constexpr (C) xc = third.process(xc);
    }
    if constexpr (C) x[t - 1] = xc;
    if constexpr (AB) toC = lowPass1.step((shelvedMix * shelf1.step(xb) + directMix * xa) * drive);
  }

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
};

}  // namespace
