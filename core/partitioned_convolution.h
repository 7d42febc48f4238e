// Uniformly partitioned convolution, the arithmetic shared by the input
// side (FrequencyDelayLine) and the slots (CabSlot): a block of B samples
// and each B-sample partition of the impulse, zero-padded to T points
// (the smallest power of two of at least 2B), give linear convolutions of
// 2B - 1 samples that never wrap around T. Spectra are packed (real_fft.h).
//
// An N-point impulse needs ceil(N / B) partitions; a delay line of input
// spectra holds as many. Storage for both is sized once per N for every
// block length the block step takes, so a block length change never
// allocates.
#pragma once

// Block lengths of the partitioned block step: 64..N/2.
inline constexpr int kMinPartitionBlock = 64;

bool partitionBlockSupported(int fftSize, int blockLength) noexcept;
// Smallest power of two >= 2 * blockLength (128..N for supported lengths).
int partitionTransformSize(int blockLength) noexcept;
// ceil(fftSize / blockLength): partitions of an N-point impulse.
int partitionCapacity(int fftSize, int blockLength) noexcept;
// Doubles that capacity × transform size needs at the worst supported
// block length of this N; 0 for an N below 128.
int partitionStorage(int fftSize) noexcept;

// out = sum over k < count of x[k] · h_k, bin by bin, packed spectra of
// size doubles, partition k at h + k·size; four doubles at a time where
// the CPU has AVX (the same results as two at a time, bit for bit). out
// must not alias the inputs.
void sumPartitionProducts(const double* const* x, const double* h, int count, int size, double* out) noexcept;
// Whether sumPartitionProducts runs four-wide here.
bool partitionSumFourWide() noexcept;
// The two-wide sum, whatever the CPU: for comparing the widths.
void sumPartitionProductsTwoWide(const double* const* x, const double* h, int count, int size,
                                 double* out) noexcept;
