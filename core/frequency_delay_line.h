// The input side of the partitioned block step for one channel: the
// spectra of its last blocks, newest first (a frequency-domain delay line).
// The owner pushes each completed block once; every slot that reads the
// channel multiplies these spectra by its impulse's partitions
// (CabSlot::processBlock with a FrequencyDelayLine), so the forward
// transform runs once per channel and block however many slots read it.
//
// Each block of B samples is zero-padded to T = partitionTransformSize(B)
// points. The line holds ceil(N / B) spectra, enough for an impulse of N
// samples. A push with a block length other than the last one's starts the
// line afresh at the new length without allocating: storage is sized for
// every supported block length when N is set.
//
// Threads: allocate on a host thread, never while the audio thread uses
// the line; push and the reads on the audio thread. The transforms here
// (lengths 128..N) also serve the slots that read the line: one user at a
// time.
#pragma once

#include <cstdint>
#include <memory>

#include "core/real_fft_by_size.h"

class FrequencyDelayLine {
 public:
  // Storage and transforms for N (2048 or 4096); empty history. All or
  // nothing: on failure (bad N, no memory) returns false and keeps what
  // it had.
  bool allocate(int fftSize) noexcept;
  bool valid() const noexcept { return fftSize_ > 0; }
  int fftSize() const noexcept { return fftSize_; }

  // Transforms block[0..blockLength-1] (only those samples are read) and
  // makes it the newest spectrum. Does nothing when the line has no
  // storage or the length is not partitionBlockSupported. Audio thread.
  void push(const double* block, int blockLength) noexcept;

  // Block length, transform size and spectra held since the last push
  // (0 before the first).
  int blockLength() const noexcept { return blockLength_; }
  int transformSize() const noexcept { return transformSize_; }
  int capacity() const noexcept { return capacity_; }
  // Pushes since allocation: a slot that saw push p and now sees p + 1
  // knows the line moved by exactly one block.
  std::uint64_t pushes() const noexcept { return pushes_; }
  // Spectrum of the block `age` pushes back (0 = newest, below capacity),
  // transformSize() doubles. Ages not yet pushed at this length read zero.
  const double* spectrum(int age) const noexcept;

  RealFftBySize& transforms() noexcept { return *fft_; }

 private:
  std::unique_ptr<double[]> ring_;     // capacity spectra of transformSize
  std::unique_ptr<double[]> padded_;   // the block zero-padded to T
  std::unique_ptr<RealFftBySize> fft_;
  int fftSize_ = 0;
  int blockLength_ = 0;
  int transformSize_ = 0;
  int capacity_ = 0;
  int newest_ = 0;  // ring index of age 0
  std::uint64_t pushes_ = 0;
};
