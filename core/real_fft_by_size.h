// The real FFTs of every length from 128 up to a maximum (powers of two),
// chosen by length at each call, for work whose length changes at run
// time (the partitioned block step: twice the block length, and the
// impulse's N). Same results as the fixed-length objects.
//
// Threads: as one FixedRealFft per length: one call at a time per object.
// Construction allocates every length's tables (throws std::bad_alloc);
// the transforms allocate nothing.
#pragma once

#include <memory>

#include "core/real_fft.h"

class RealFftBySize {
 public:
  static constexpr int kMinLog2 = 7;
  static constexpr int kMaxLog2 = 12;
  static constexpr int kMinSize = 1 << kMinLog2;
  static constexpr int kMaxSize = 1 << kMaxLog2;

  // Every length 128..maxSize; maxSize a power of two in 128..4096, else
  // std::invalid_argument.
  explicit RealFftBySize(int maxSize);
  ~RealFftBySize();
  RealFftBySize(const RealFftBySize&) = delete;
  RealFftBySize& operator=(const RealFftBySize&) = delete;

  int maxSize() const { return maxSize_; }
  bool supports(int n) const;

  // As FixedRealFft::forward / inverse at length n; do nothing for a
  // length this object lacks.
  void forward(int n, const double* input, double* output);
  void inverse(int n, const double* spectrum, double* output);

 private:
  struct Lengths;
  std::unique_ptr<Lengths> lengths_;
  int maxSize_;
};
