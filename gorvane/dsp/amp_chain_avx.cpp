// The chunked cascade compiled for AVX: VEX encodings, no FMA (a fused
// a * b + c would round once and the results would no longer match the
// baseline build's), the stereo half-band stages and two of the stereo
// triode stages four wide. Run only where the CPU supports AVX.
#include "gorvane/dsp/amp_chain.h"

#if defined(__x86_64__) || defined(__i386__)

// Before the AVX region, so that library and shared code stays baseline.
#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <immintrin.h>
#include <initializer_list>

#include "amp/polyphase_halfband.h"
#include "amp/triode_stage.h"
#include "core/biquad.h"
#include "core/cpu_has_avx.h"
#include "gorvane/dsp/shaper_table.h"
#include "gorvane/dsp/table_shaper.h"
#include "gorvane/dsp/tone_stack.h"

#include "core/avx_region_begin.h"

#include "gorvane/dsp/amp_cascade.h"
#include "gorvane/dsp/amp_chain_quad.h"
#include "gorvane/dsp/halfband_quad.h"

void runCascadeMonoAvx(AmpChannel* const* ch, AmpFilters* const* f, const AmpSettings& s, int oversampling,
                       double overRate, double* low, int n) {
  runCascade<double>(ch, f, s, oversampling, overRate, low, n);
}

void runCascadeStereoAvx(AmpChannel* const* ch, AmpFilters* const* f, const AmpSettings& s, int oversampling,
                         double overRate, LanePair* low, int n) {
  // The half-band stages run both chains of both channels in one vector,
  // two of the triode stages both channels of both stages.
  runCascade<LanePair, HalfbandQuad, AmpChainQuad>(ch, f, s, oversampling, overRate, low, n);
}

#include "core/avx_region_end.h"

bool ampAvxAvailable() {
  return cpuHasAvx();
}

#else

#include "gorvane/dsp/amp_cascade.h"

bool ampAvxAvailable() { return false; }
void runCascadeMonoAvx(AmpChannel* const*, AmpFilters* const*, const AmpSettings&, int, double, double*, int) {}
void runCascadeStereoAvx(AmpChannel* const*, AmpFilters* const*, const AmpSettings&, int, double, LanePair*, int) {}

#endif
