// The skewed preamp of channel_lanes.h with the first two triode stages of
// both channels in one four-lane stage (they share a curve length): the
// first stage's two lanes next to the second's, so one instruction serves
// four recurrences. For stereo; mono runs the two-wide form.
//
// For files built for AVX only (see amp/lanes_four_wide.h).
#pragma once

#include <algorithm>
#include <type_traits>

#include "amp/lanes_four_wide.h"
#include "amp/triode_stage_four_wide.h"
#include "sindra/channel_lanes.h"

namespace oskel_chain {
namespace {

struct SkewedPreampFourWide {
  template <bool Raw, typename V>
  static void run(ChainLanes<V>& k, V* __restrict x, int n) {
    if constexpr (!std::is_same_v<V, LanePair>) {
      SkewedPreamp::run<Raw>(k, x, n);
    } else {
      // The start of the skew, then the joined stages, then its end.
      const int start = std::min(n, 2);
      for (int t = 0; t < start; ++t) {
        x[t] = k.template groupA<Raw>(x[t]);
        if (t >= 1) x[t - 1] = k.template groupB<Raw>(x[t - 1]);
      }
      TriodeStageLanes<LaneQuad, 14> firstTwo;
      joinStages(firstTwo, k.v1, k.v2);
      for (int t = 2; t < n; ++t) {
        LaneQuad ab = joinLanes(x[t], x[t - 1]);
        LanePair c = x[t - 2];
        processInterleaved(firstTwo, ab, k.v3, c);
        x[t] = k.template afterV1<Raw>(lowLanes(ab));
        x[t - 1] = k.template afterV2<Raw>(highLanes(ab));
        x[t - 2] = c;
      }
      splitStages(firstTwo, k.v1, k.v2);
      for (int t = std::max(n, 2); t < n + 2; ++t) {
        if (t <= n) x[t - 1] = k.template groupB<Raw>(x[t - 1]);
        x[t - 2] = k.v3.process(x[t - 2]);
      }
    }
  }
};

}  // namespace
}  // namespace oskel_chain
