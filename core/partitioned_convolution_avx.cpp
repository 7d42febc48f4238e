// The four-wide (AVX) partition sum: partition_sum_kernel.h compiled for
// AVX, not FMA (a fused a * b + c would round differently from the
// two-wide path). partitioned_convolution.cpp runs it only where the CPU
// supports AVX; the rest of the program stays baseline.
#if defined(__x86_64__) || defined(__i386__)

// Before the AVX region, so library code stays baseline.
#include <cstring>

#include "core/avx_region_begin.h"

#include "core/partition_sum_kernel.h"

namespace partition_detail {

void sumPartitionProductsFourWide(const double* const* x, const double* h, int count, int size, double* out) {
  partitionSum<Quad>(x, h, count, size, out);
}

}  // namespace partition_detail

#include "core/avx_region_end.h"

#endif
