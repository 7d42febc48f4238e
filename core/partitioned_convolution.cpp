/*
 * Chooses between two compiled copies of one summing kernel at load time and sends each partition
 * sum through that pointer. The remaining functions are integer arithmetic for sizing: a block
 * length gives a transform size and a partition count, and the largest product of the two is the
 * storage to reserve.
 */
#include "core/partitioned_convolution.h"

#include "core/cpu_has_avx.h"
#include "core/partition_sum_kernel.h"

#if defined(__x86_64__) || defined(__i386__)
namespace partition_detail {
// partitioned_convolution_avx.cpp
void sumPartitionProductsFourWide(const double* const* x, const double* h, int count, int size, double* out);
}  // namespace partition_detail
#define PARTITION_SUM_HAS_AVX 1
#endif

namespace {

using SumFunction = void (*)(const double* const*, const double*, int, int, double*);

void twoWide(const double* const* x, const double* h, int count, int size, double* out) {
  partitionSum<Pair>(x, h, count, size, out);
}

SumFunction chooseSum() {
#if defined(PARTITION_SUM_HAS_AVX)
  if (cpuHasAvx()) return &partition_detail::sumPartitionProductsFourWide;
#endif
  return &twoWide;
}

// Chosen once when the library loads, so that no audio thread meets a
// first-use guard.
const SumFunction kSum = chooseSum();
// A static initialiser in another file can run before kSum is set and would read its
// zero-initialised null, so the two-wide sum stands in.
SumFunction sumFunction() { return kSum != nullptr ? kSum : &twoWide; }

}  // namespace

void sumPartitionProducts(const double* const* x, const double* h, int count, int size, double* out) noexcept {
  sumFunction()(x, h, count, size, out);
}

bool partitionSumFourWide() noexcept { return sumFunction() != &twoWide; }

void sumPartitionProductsTwoWide(const double* const* x, const double* h, int count, int size,
                                 double* out) noexcept {
  twoWide(x, h, count, size, out);
}

bool partitionBlockSupported(int fftSize, int blockLength) noexcept {
  return blockLength >= kMinPartitionBlock && fftSize >= 2 * kMinPartitionBlock && blockLength <= fftSize / 2;
}

int partitionTransformSize(int blockLength) noexcept {
  int t = 2 * kMinPartitionBlock;
  while (t < 2 * blockLength) t *= 2;
  return t;
}

int partitionCapacity(int fftSize, int blockLength) noexcept {
  return blockLength > 0 ? (fftSize + blockLength - 1) / blockLength : 0;
}

int partitionStorage(int fftSize) noexcept {
  int most = 0;
  // Tries each length because the need does not change steadily with b: at 1024 points b = 64
  // takes 16 × 128 = 2048 doubles, while b = 65 takes 16 × 256 = 4096.
  for (int b = kMinPartitionBlock; b <= fftSize / 2; ++b) {
    const int need = partitionCapacity(fftSize, b) * partitionTransformSize(b);
    if (need > most) most = need;
  }
  return most;
}
