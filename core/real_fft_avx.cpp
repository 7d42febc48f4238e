// The four-wide (AVX) transforms: the passes of real_fft_passes.h compiled
// for AVX. Not FMA: the compiler would fuse a * b + c into one rounding
// and the results would no longer match the two-wide path's.
// The real_fft.cpp constructor runs them only where the CPU supports AVX;
// the rest of the program stays baseline.
#if defined(__x86_64__) || defined(__i386__)

// Before the AVX region, so library code stays baseline.
#include <cstring>
#include <utility>

#include "core/avx_region_begin.h"

#include "core/real_fft_passes.h"

namespace real_fft_detail {

template <int Log2N>
void forwardFourWide(const double* input, double* output, double* work, const int* bitReverse,
                     const double* cosine) {
  forwardTransform<Log2N, Quad>(input, output, work, bitReverse, cosine);
}

template <int Log2N>
void inverseFourWide(const double* spectrum, double* output, double* work, const int* bitReverse,
                     const double* cosine) {
  inverseTransform<Log2N, Quad>(spectrum, output, work, bitReverse, cosine);
}

#define REAL_FFT_FOUR_WIDE(L)                                                                  \
  template void forwardFourWide<L>(const double*, double*, double*, const int*, const double*); \
  template void inverseFourWide<L>(const double*, double*, double*, const int*, const double*);
REAL_FFT_FOUR_WIDE(7)
REAL_FFT_FOUR_WIDE(8)
REAL_FFT_FOUR_WIDE(9)
REAL_FFT_FOUR_WIDE(10)
REAL_FFT_FOUR_WIDE(11)
REAL_FFT_FOUR_WIDE(12)
#undef REAL_FFT_FOUR_WIDE

}  // namespace real_fft_detail

#include "core/avx_region_end.h"

#endif
