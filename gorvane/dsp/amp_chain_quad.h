// Gorvane's stereo chain with two of its triode stages joined into one
// four-lane stage (both channels of each): clean runs stages A and B on
// the same sample as one stage, lead runs D on sample t and E on t - 1 as
// one. Per lane the joined stage has the coefficients and states of its
// own stage and runs exactly as that stage would, so the results equal
// AmpChainLanes<LanePair>'s bit for bit; one instruction does the work of
// two for those stages. Lead runs the filters after D and after E joined
// as well.
//
// For files built for AVX only (include it inside their AVX region).
// Internal linkage, as the other lane blocks.
#pragma once

#include "amp/lanes_four_wide.h"
#include "amp/triode_stage_four_wide.h"
#include "gorvane/dsp/amp_chain_lanes.h"

namespace {

// Two two-lane sections as one four-lane section and back, as the stages.
inline void joinSections(BiquadLanes<LaneQuad>& q, const BiquadLanes<LanePair>& a, const BiquadLanes<LanePair>& b) {
  q.norm = joinLanes(a.norm, b.norm);
  q.a1 = joinLanes(a.a1, b.a1);
  q.a2 = joinLanes(a.a2, b.a2);
  q.b0 = joinLanes(a.b0, b.b0);
  q.b1 = joinLanes(a.b1, b.b1);
  q.b2 = joinLanes(a.b2, b.b2);
  q.x1 = joinLanes(a.x1, b.x1);
  q.x2 = joinLanes(a.x2, b.x2);
  q.y1 = joinLanes(a.y1, b.y1);
  q.y2 = joinLanes(a.y2, b.y2);
}
inline void splitSections(const BiquadLanes<LaneQuad>& q, BiquadLanes<LanePair>& a, BiquadLanes<LanePair>& b) {
  a.x1 = lowLanes(q.x1);
  b.x1 = highLanes(q.x1);
  a.x2 = lowLanes(q.x2);
  b.x2 = highLanes(q.x2);
  a.y1 = lowLanes(q.y1);
  b.y1 = highLanes(q.y1);
  a.y2 = lowLanes(q.y2);
  b.y2 = highLanes(q.y2);
}

// The shaper's reads for four lanes: two pairs' reads joined.
template <>
struct ShaperGather<LaneQuad> {
  static ShaperRows<LaneQuad> read(LaneQuad row) {
    const ShaperRows<LanePair> a = ShaperGather<LanePair>::read(lowLanes(row));
    const ShaperRows<LanePair> b = ShaperGather<LanePair>::read(highLanes(row));
    return {joinLanes(a.p0, b.p0), joinLanes(a.x0, b.x0), joinLanes(a.p1, b.p1),
            joinLanes(a.x1, b.x1), joinLanes(a.p2, b.p2), joinLanes(a.p3, b.p3)};
  }
};

struct AmpChainQuad : AmpChainLanes<LanePair> {
  using L = Lanes<LanePair>;
  TriodeStageLanes<LaneQuad, 13> joined;
  // Lead: shelf 1 beside shelf 2, low-pass 1 beside low-pass 2.
  BiquadLanes<LaneQuad> shelves, lowPasses;

  void run(LanePair* __restrict x, int n) {
    runStages(x, n);
    // Past the last stage: the stateless blocks on two samples of both
    // channels at a time, the recursive ones sample by sample.
    overPairs(x, n, [](auto v) { return softClipLanes(v); });
    for (int i = 0; i < n; ++i) x[i] = tone.step(x[i]) * contourLevel * powerGain;
    overPairs(x, n, [](auto v) { return tableShaperLanes(v); });
    for (int i = 0; i < n; ++i) x[i] = L::toFloat(dcBlocker.step(x[i]));
  }

 private:
  template <typename F>
  static void overPairs(LanePair* __restrict x, int n, F&& f) {
    int i = 0;
    for (; i + 1 < n; i += 2) {
      const LaneQuad y = f(joinLanes(x[i], x[i + 1]));
      x[i] = lowLanes(y);
      x[i + 1] = highLanes(y);
    }
    if (i < n) x[i] = f(x[i]);
  }

  // The stages and the filters between them, up to the last stage's
  // output.
  void runStages(LanePair* __restrict x, int n) {
    LanePair toNext = L::splat(0.0), toLast = L::splat(0.0);
    if (lead) {
      // D and E run joined only in the steady passes, where both run; the
      // fill and the drain take them apart.
      if (n < 2) {
        AmpChainLanes<LanePair>::runStages(x, n);
        return;
      }
      leadPass<true, false, false>(x, 0, toNext, toLast);
      leadPass<true, true, false>(x, 1, toNext, toLast);
      joinStages(joined, first, second);
      joinSections(shelves, shelf1, shelf2);
      joinSections(lowPasses, lowPass1, lowPass2);
      for (int t = 2; t < n; ++t) leadJoinedPass(x, t, toNext, toLast);
      splitStages(joined, first, second);
      splitSections(shelves, shelf1, shelf2);
      splitSections(lowPasses, lowPass1, lowPass2);
      leadPass<false, true, true>(x, n, toNext, toLast);
      leadPass<false, false, true>(x, n + 1, toNext, toLast);
    } else {
      if (n < 1) return;
      joinStages(joined, first, second);
      cleanJoinedPass<false>(x, 0, toNext);
      for (int t = 1; t < n; ++t) cleanJoinedPass<true>(x, t, toNext);
      splitStages(joined, first, second);
      cleanPass<false, true>(x, n, toNext);
    }
  }

  void leadJoinedPass(LanePair* __restrict x, int t, LanePair& toE, LanePair& toF) {
    LaneQuad de = joinLanes(L::splat(kLeadInputGain) * (gain * x[t]), toE);
    LanePair xf = toF;
    processInterleaved(joined, de, third, xf);
    LanePair xd = lowLanes(de);
    x[t - 2] = xf * leadOutput;
    xd = boost ? xd * drive * L::splat(kBoostDrive) : xd * drive;
    // D's output through shelf 1 and low-pass 1, E's through shelf 2 and
    // low-pass 2, side by side.
    const LaneQuad filtered = lowPasses.step(shelves.step(joinLanes(xd, highLanes(de))));
    toE = lowLanes(filtered);
    toF = highLanes(filtered);
  }

  template <bool C>
  void cleanJoinedPass(LanePair* __restrict x, int t, LanePair& toC) {
    const LanePair xa = gain * x[t];
    LaneQuad ab = joinLanes(xa, xa);
    LanePair xc = toC;
    if constexpr (C) {
      processInterleaved(joined, ab, third, xc);
      x[t - 1] = xc;
    } else {
      ab = joined.process(ab);
    }
    const LanePair sa = lowLanes(ab), sb = highLanes(ab);
    toC = lowPass1.step((shelvedMix * shelf1.step(sb) + directMix * sa) * drive);
  }
};

}  // namespace
