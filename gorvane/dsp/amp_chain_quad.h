// Gorvane's stereo chain with two of its triode stages joined into one
// four-lane stage (both channels of each): clean runs stages A and B on
// the same sample as one stage, lead runs D on sample t and E on t - 1 as
// one. Per lane the joined stage has the coefficients and states of its
// own stage and runs exactly as that stage would, so the results equal
// AmpChainLanes<LanePair>'s bit for bit; one instruction does the work of
// two for those stages.
//
// For files built for AVX only (include it inside their AVX region).
// Internal linkage, as the other lane blocks.
#pragma once

#include "amp/lanes_four_wide.h"
#include "amp/triode_stage_four_wide.h"
#include "gorvane/dsp/amp_chain_lanes.h"

namespace {

struct AmpChainQuad : AmpChainLanes<LanePair> {
  using L = Lanes<LanePair>;
  TriodeStageLanes<LaneQuad, 13> joined;

  void run(LanePair* __restrict x, int n) {
    LanePair toNext = L::splat(0.0), toLast = L::splat(0.0);
    if (lead) {
      // D and E run joined only in the steady passes, where both run; the
      // fill and the drain take them apart.
      if (n < 2) {
        AmpChainLanes<LanePair>::run(x, n);
        return;
      }
      leadPass<true, false, false>(x, 0, toNext, toLast);
      leadPass<true, true, false>(x, 1, toNext, toLast);
      joinStages(joined, first, second);
      for (int t = 2; t < n; ++t) leadJoinedPass(x, t, toNext, toLast);
      splitStages(joined, first, second);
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

 private:
  void leadJoinedPass(LanePair* __restrict x, int t, LanePair& toE, LanePair& toF) {
    LaneQuad de = joinLanes(L::splat(kLeadInputGain) * (gain * x[t]), toE);
    LanePair xf = toF;
    processInterleaved(joined, de, third, xf);
    LanePair xd = lowLanes(de);
    const LanePair xe = highLanes(de);
    x[t - 2] = output(softClipLanes(xf * leadOutput));
    toF = lowPass2.step(shelf2.step(xe));
    xd = boost ? xd * drive * L::splat(kBoostDrive) : xd * drive;
    toE = lowPass1.step(shelf1.step(xd));
  }

  template <bool C>
  void cleanJoinedPass(LanePair* __restrict x, int t, LanePair& toC) {
    const LanePair xa = gain * x[t];
    LaneQuad ab = joinLanes(xa, xa);
    LanePair xc = toC;
    if constexpr (C) {
      processInterleaved(joined, ab, third, xc);
      x[t - 1] = output(softClipLanes(xc));
    } else {
      ab = joined.process(ab);
    }
    const LanePair sa = lowLanes(ab), sb = highLanes(ab);
    toC = lowPass1.step((shelvedMix * shelf1.step(sb) + directMix * sa) * drive);
  }
};

}  // namespace
