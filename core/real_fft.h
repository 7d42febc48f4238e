// Fixed-length real FFTs of the cabinet convolution: 128 to 4096 points
// (2048 and 4096 prepare impulses; the shorter ones run the partitioned
// block step, two block lengths each).
//
// Packed real spectrum (N doubles, H = N/2), forward kernel e^{+i 2 pi k n/N}:
//   P[k]     = sum_n x[n] cos(2 pi k n / N)   k = 0..H      (real parts)
//   P[H + k] = sum_n x[n] sin(2 pi k n / N)   k = 1..H-1    (imaginary parts)
// Bin k is P[k] + i P[H + k]; the imaginary parts are the negatives of the
// usual e^{-i} convention. The bin-by-bin complex product of two transforms
// is the transform of the two blocks' circular convolution.
//
// Scaling: inverse is unscaled, inverse(forward(x)) = N x; rescale()
// multiplies by exactly 1/N afterwards. Units are whatever the samples carry.
//
// Buffers: every pointer addresses N doubles. Input and output of a transform
// must be different buffers (neither may alias the other); the input is left
// unchanged. Non-finite values are not checked and spread into the output.
//
// Threads: forward and inverse of one object share its scratch buffer, so one
// object must never run two transforms at the same time; separate objects
// are independent. Transforms allocate nothing and call no trig function, so
// they are safe on the audio thread. Construction allocates and may throw
// std::bad_alloc, releasing whatever it had already obtained.
//
// Vector width: the transforms run four doubles at a time where the CPU
// supports AVX and two otherwise, chosen once at construction. Both widths
// give the same results bit for bit.
#pragma once

#include "core/fft_array.h"

enum class RealFftWidth { kTwo, kFour };

template <int Log2N>
class FixedRealFft {
  // The four-wide lane sweep needs at least four 16-point groups and, where
  // it merges up to 64, four 64-point ones.
  static_assert(Log2N >= 7, "the passes assume at least 128 points");

 public:
  static constexpr int kLog2Size = Log2N;
  static constexpr int kSize = 1 << Log2N;

  // The widest width this CPU runs.
  FixedRealFft();
  // A given width, so tests can compare them; kFour where fourWideAvailable()
  // is false gives kTwo.
  explicit FixedRealFft(RealFftWidth width);
  FixedRealFft(const FixedRealFft&) = delete;
  FixedRealFft& operator=(const FixedRealFft&) = delete;
  FixedRealFft(FixedRealFft&&) noexcept = default;
  FixedRealFft& operator=(FixedRealFft&&) noexcept = default;

  // input: N samples; output: N doubles of packed spectrum.
  void forward(const double* input, double* output);
  // spectrum: N doubles of packed spectrum; output: N samples, times N.
  void inverse(const double* spectrum, double* output);
  // buffer *= 1/N in place.
  void rescale(double* buffer) const;

  RealFftWidth width() const { return width_; }
  // Whether this build and CPU (and operating system) can run four-wide.
  static bool fourWideAvailable();

 private:
  // Declared in this order so that destruction releases the cosine table,
  // then the bit-reverse table, then the work buffer.
  FftArray<double> work_;        // N doubles and padding, scratch of one transform
  FftArray<int> bitReverse_;     // N/4 entries: i reversed over log2 N - 2 bits
  FftArray<double> cosine_;      // N/4 entries: cos(i * 2 pi / N)
  // The width's transforms, chosen once by the constructor.
  RealFftWidth width_;
  using Transform = void (*)(const double*, double*, double*, const int*, const double*);
  Transform forward_;
  Transform inverse_;
};

extern template class FixedRealFft<7>;
extern template class FixedRealFft<8>;
extern template class FixedRealFft<9>;
extern template class FixedRealFft<10>;
extern template class FixedRealFft<11>;
extern template class FixedRealFft<12>;

using RealFft128 = FixedRealFft<7>;
using RealFft256 = FixedRealFft<8>;
using RealFft512 = FixedRealFft<9>;
using RealFft1024 = FixedRealFft<10>;
using RealFft2048 = FixedRealFft<11>;
using RealFft4096 = FixedRealFft<12>;
