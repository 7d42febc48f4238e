// The cascade compiled for AVX, mono and stereo; in stereo the first two
// triode stages of both channels run four wide. Not FMA: the compiler
// would fuse a * b + c into one rounding and the results would no longer
// match the baseline build's. Oskel runs it only where the CPU supports
// AVX.
#include "sindra/oskel_chunk.h"

#if defined(__x86_64__) || defined(__i386__)

// Before the AVX region, so that library and shared code stays baseline.
#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <immintrin.h>
#include <initializer_list>
#include <type_traits>

#include "amp/polyphase_halfband.h"
#include "amp/triode_stage.h"
#include "core/biquad.h"
#include "core/cpu_has_avx.h"
#include "sindra/dsp/pot_network.h"
#include "sindra/dsp/preamp_sections.h"
#include "sindra/dsp/presence_tone_stack.h"
#include "sindra/dsp/sindra_triode.h"

#include "core/avx_region_begin.h"

#include "sindra/oskel_cascade.h"
#include "sindra/preamp_four_wide.h"

namespace oskel_chain {

void runMonoCascadeAvx(ChannelBlock* const* blocks, ChunkFrames& f, int n, int factor, double rate,
                       const ChainSettings& s) {
  runCascade<double>(blocks, f, n, factor, rate, s);
}

void runStereoCascadeAvx(ChannelBlock* const* blocks, ChunkFrames& f, int n, int factor, double rate,
                         const ChainSettings& s) {
  runCascade<LanePair, SkewedPreampFourWide>(blocks, f, n, factor, rate, s);
}

}  // namespace oskel_chain

#include "core/avx_region_end.h"

namespace oskel_chain {

bool avxCascadeAvailable() {
  return cpuHasAvx();
}

}  // namespace oskel_chain

#else

namespace oskel_chain {

bool avxCascadeAvailable() { return false; }
void runMonoCascadeAvx(ChannelBlock* const*, ChunkFrames&, int, int, double, const ChainSettings&) {}
void runStereoCascadeAvx(ChannelBlock* const*, ChunkFrames&, int, int, double, const ChainSettings&) {}

}  // namespace oskel_chain

#endif
