// The chunked cascade of Gorvane's amplifier for the channels of the lanes:
// the up-sampling stages, the chain and the down-sampling stages, each over
// the whole chunk. Halfband<V, N> runs one half-band stage over a chunk,
// Chain the chain over its oversampled samples.
// Internal linkage: each file that runs it compiles its own copy for its
// own instruction set.
#pragma once

#include "amp/halfband_lanes.h"
#include "amp/lanes.h"
#include "gorvane/dsp/amp_chain.h"
#include "gorvane/dsp/amp_chain_lanes.h"

namespace {

// low holds the chunk's n host-rate samples (float values) on entry and the
// last down-sampler's outputs on return.
template <typename V, template <typename, int> class Halfband = HalfbandLanes,
          typename Chain = AmpChainLanes<V>>
void runCascade(AmpChannel* const* ch, AmpFilters* const* f, const AmpSettings& s, int oversampling,
                double overRate, V* low, int n) {
  using L = Lanes<V>;
  constexpr int kMaxFactor = 8;
  V hi2[2 * kAmpChunkFrames], hi4[4 * kAmpChunkFrames], hi8[kMaxFactor * kAmpChunkFrames];
  const int factor = oversampling == 8 || oversampling == 4 ? oversampling : 2;

  overChunk<V, 12, Halfband>(ch, &AmpChannel::up12, [&](auto& st) { st.upsample(low, hi2, n); });
  // 2.0f times a float: the double product is exact, its rounding the
  // float product.
  for (int i = 0; i < 2 * n; ++i) hi2[i] = L::toFloat(L::splat(kFirstStageGain) * hi2[i]);
  V* chain = hi2;
  if (factor >= 4) {
    overChunk<V, 8, Halfband>(ch, &AmpChannel::up8, [&](auto& st) { st.upsample(hi2, hi4, 2 * n); });
    chain = hi4;
    if (factor == 8) {
      overChunk<V, 4, Halfband>(ch, &AmpChannel::up4, [&](auto& st) { st.upsample(hi4, hi8, 4 * n); });
      chain = hi8;
    }
  }

  Chain amp;
  amp.load(ch, f, s, overRate);
  amp.run(chain, factor * n);
  amp.store(ch, f);

  if (factor == 8) {
    overChunk<V, 4, Halfband>(ch, &AmpChannel::down4, [&](auto& st) { st.downsample(hi8, hi4, 4 * n); });
  }
  if (factor >= 4) {
    overChunk<V, 8, Halfband>(ch, &AmpChannel::down8, [&](auto& st) { st.downsample(hi4, hi2, 2 * n); });
  }
  overChunk<V, 12, Halfband>(ch, &AmpChannel::down12, [&](auto& st) { st.downsample(hi2, low, n); });
}

}  // namespace

// The builds for AVX (VEX encodings, no FMA: a fused a * b + c would round
// once and the results would differ from the baseline build's); the stereo
// one runs the half-band stages four wide. Only where ampAvxAvailable().
void runCascadeMonoAvx(AmpChannel* const* ch, AmpFilters* const* f, const AmpSettings& s, int oversampling,
                       double overRate, double* low, int n);
void runCascadeStereoAvx(AmpChannel* const* ch, AmpFilters* const* f, const AmpSettings& s, int oversampling,
                         double overRate, LanePair* low, int n);
