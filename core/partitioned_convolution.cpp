#include "core/partitioned_convolution.h"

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
  for (int b = kMinPartitionBlock; b <= fftSize / 2; ++b) {
    const int need = partitionCapacity(fftSize, b) * partitionTransformSize(b);
    if (need > most) most = need;
  }
  return most;
}

// Packed layout of size T = 2m: bins 0 and m real at indices 0 and m, bin b
// (1..m-1) at b (real) and m + b (imaginary). Written as plain loops over
// restrict pointers so that the compiler vectorises them; the operation
// order per bin is that of multiplyPackedSpectra.
void multiplyPackedInto(const double* __restrict x, const double* __restrict h, double* __restrict acc,
                        int size) noexcept {
  const int m = size / 2;
  acc[0] = x[0] * h[0];
  acc[m] = x[m] * h[m];
  const double* __restrict xr = x + 1;
  const double* __restrict xi = x + m + 1;
  const double* __restrict hr = h + 1;
  const double* __restrict hi = h + m + 1;
  double* __restrict yr = acc + 1;
  double* __restrict yi = acc + m + 1;
  for (int b = 0; b < m - 1; ++b) {
    yr[b] = xr[b] * hr[b] - xi[b] * hi[b];
    yi[b] = xi[b] * hr[b] + xr[b] * hi[b];
  }
}

void multiplyAccumulatePacked(const double* __restrict x, const double* __restrict h,
                              double* __restrict acc, int size) noexcept {
  const int m = size / 2;
  acc[0] += x[0] * h[0];
  acc[m] += x[m] * h[m];
  const double* __restrict xr = x + 1;
  const double* __restrict xi = x + m + 1;
  const double* __restrict hr = h + 1;
  const double* __restrict hi = h + m + 1;
  double* __restrict yr = acc + 1;
  double* __restrict yi = acc + m + 1;
  for (int b = 0; b < m - 1; ++b) {
    yr[b] += xr[b] * hr[b] - xi[b] * hi[b];
    yi[b] += xi[b] * hr[b] + xr[b] * hi[b];
  }
}
