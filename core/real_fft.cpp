/*
 * Builds the tables for one transform length, picks the vector width, and runs both directions
 * through function pointers fixed at construction. The passes come from templates and receive the
 * object's work buffer and tables on each call.
 */
#include "core/real_fft.h"

#include <cmath>
#include <numbers>

#include "core/cpu_has_avx.h"
#include "core/real_fft_passes.h"

template <int Log2N>
bool FixedRealFft<Log2N>::fourWideAvailable() {
#if defined(REAL_FFT_HAS_AVX)
  return cpuHasAvx();
#else
  return false;
#endif
}

template <int Log2N>
FixedRealFft<Log2N>::FixedRealFft()
    : FixedRealFft(fourWideAvailable() ? RealFftWidth::kFour : RealFftWidth::kTwo) {}

template <int Log2N>
FixedRealFft<Log2N>::FixedRealFft(RealFftWidth width)
    : work_(kWorkDoubles<kSize>),
      bitReverse_(kSize / 4),
      cosine_(kSize / 4),
      width_(RealFftWidth::kTwo),
      forward_(&forwardTransform<Log2N, Pair>),
      inverse_(&inverseTransform<Log2N, Pair>) {
#if defined(REAL_FFT_HAS_AVX)
  if (width == RealFftWidth::kFour && fourWideAvailable()) {
    width_ = RealFftWidth::kFour;
    forward_ = &real_fft_detail::forwardFourWide<Log2N>;
    inverse_ = &real_fft_detail::inverseFourWide<Log2N>;
  }
#else
  (void)width;
#endif
  constexpr int bits = Log2N - 2;
  // Reverses the low log2 N - 2 bits of i: 128 points use five bits, so 1 (00001) becomes 16 and 3
  // (00011) becomes 24.
  for (int i = 0; i < kSize / 4; ++i) {
    int reversed = 0;
    for (int bit = 0; bit < bits; ++bit) {
      reversed |= ((i >> bit) & 1) << (bits - 1 - bit);
    }
    bitReverse_[i] = reversed;
  }
  const double step = std::numbers::pi / (kSize / 2);
  // A quarter period is enough, since the passes take the sine of step i, for i of at least 1,
  // from entry N/4 - i.
  for (int i = 0; i < kSize / 4; ++i) {
    cosine_[i] = std::cos(i * step);
  }
}

template <int Log2N>
void FixedRealFft<Log2N>::forward(const double* input, double* output) {
  forward_(input, output, work_.data(), bitReverse_.data(), cosine_.data());
}

template <int Log2N>
void FixedRealFft<Log2N>::inverse(const double* spectrum, double* output) {
  inverse_(spectrum, output, work_.data(), bitReverse_.data(), cosine_.data());
}

template <int Log2N>
void FixedRealFft<Log2N>::rescale(double* buffer) const {
  constexpr double scale = 1.0 / kSize;  // a power of two: exact
  for (int i = 0; i < kSize; ++i) {
    buffer[i] *= scale;
  }
}

// The header declares these lengths extern, so their members are emitted here; a further length
// also needs its four-wide pair in real_fft_avx.cpp.
template class FixedRealFft<7>;
template class FixedRealFft<8>;
template class FixedRealFft<9>;
template class FixedRealFft<10>;
template class FixedRealFft<11>;
template class FixedRealFft<12>;
