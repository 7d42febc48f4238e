// The four-wide (AVX) partition sum: partition_sum_kernel.h compiled for
// AVX, not FMA (a fused a * b + c would round differently from the
// two-wide path). partitioned_convolution.cpp runs it only where the CPU
// supports AVX; the rest of the program stays baseline.
#if defined(__x86_64__) || defined(__i386__)

// Before the AVX region, so library code stays baseline.
#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

#include "core/partition_sum_kernel.h"

namespace partition_detail {

void sumPartitionProductsFourWide(const double* const* x, const double* h, int count, int size, double* out) {
  using Quad = double __attribute__((vector_size(32)));
  partitionSum<Quad>(x, h, count, size, out);
}

}  // namespace partition_detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
