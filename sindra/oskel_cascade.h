// The cascade over one chunk for the channel blocks of the lanes: the
// up-sampling stages, the chain and the down-sampling stages, each over the
// whole chunk. Internal linkage: each file that runs it compiles its own
// copy for its own instruction set.
#pragma once

#include "sindra/channel_lanes.h"
#include "sindra/oskel_chunk.h"

namespace oskel_chain {
namespace {

template <typename V>
void setLanes(V& v, const float (&x)[2][kChunkFrames], int i) {
  for (int c = 0; c < Lanes<V>::kCount; ++c) Lanes<V>::set(v, c, x[c][i]);
}

// The cascade over n frames at factor 2, 4 or 8 for the blocks of the lanes;
// Preamp runs the chain's preamp (see runChain).
template <typename V, typename Preamp = SkewedPreamp>
void runCascade(ChannelBlock* const* b, ChunkFrames& f, int n, int factor, double rate,
                const ChainSettings& s) {
  using L = Lanes<V>;
  constexpr int lanes = L::kCount;
  V low[kChunkFrames], hi2[2 * kChunkFrames], hi4[4 * kChunkFrames], hi8[kMaxFactor * kChunkFrames];
  for (int i = 0; i < n; ++i) setLanes(low[i], f.in, i);

  overChunk<V, 12>(b, &ChannelBlock::up1, [&](auto& st) { st.upsample(low, hi2, n); });
  for (int i = 0; i < 2 * n; ++i) hi2[i] = hi2[i] * L::splat(f.inputGain[i >> 1]);

  V* chain = hi2;
  int shift = 1;
  if (factor >= 4) {
    for (int i = 0; i < 2 * n; ++i) hi2[i] = L::toFloat(hi2[i]);
    overChunk<V, 4>(b, &ChannelBlock::up2, [&](auto& st) { st.upsample(hi2, hi4, 2 * n); });
    chain = hi4;
    shift = 2;
    if (factor >= 8) {
      overChunk<V, 4>(b, &ChannelBlock::up3, [&](auto& st) { st.upsample(hi4, hi8, 4 * n); });
      chain = hi8;
      shift = 3;
    }
  }

  ChainLanes<V> k;
  k.load(b, s, rate);
  runChain<V, Preamp>(k, s, chain, n << shift, f.fourK, shift);
  k.store(b, s);

  if (factor >= 8) {
    overChunk<V, 4>(b, &ChannelBlock::down3, [&](auto& st) { st.downsample(hi8, hi4, 4 * n); });
  }
  if (factor >= 4) {
    overChunk<V, 4>(b, &ChannelBlock::down2, [&](auto& st) { st.downsample(hi4, hi2, 2 * n); });
  }
  overChunk<V, 12>(b, &ChannelBlock::down1, [&](auto& st) { st.downsample(hi2, low, n); });
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < lanes; ++c) f.out[c][i] = static_cast<float>(L::get(low[i], c));
  }
}

}  // namespace
}  // namespace oskel_chain
