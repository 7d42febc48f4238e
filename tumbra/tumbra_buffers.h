// The N-double arrays that Tumbra's six slots share: the loader's working
// arrays and the input side of the block convolution. The slots own their
// own arrays (CabSlot). Allocated as a whole so that a change of N either
// succeeds completely or leaves the previous set in place.
#pragma once

#include <memory>

#include "core/frequency_delay_line.h"
#include "tumbra/tumbra_program.h"

struct TumbraBuffers {
  int fftSize = 0;  // N: every array below has N doubles

  // Loader (guarded by the host threads' lock, Tumbra's programMutex).
  std::unique_ptr<double[]> impulseBuffer;
  std::unique_ptr<double[]> normalizeScratch[2];
  std::unique_ptr<double[]> loaderSpectrum;
  std::unique_ptr<double[]> normalizedSpectrum;
  // Audio path (guarded by Tumbra::stateMutex).
  std::unique_ptr<double[]> inputBlock[2];  // left, right
  // Each channel's last blocks, transformed, shared by the slots reading it.
  FrequencyDelayLine inputLine[2];

  // Allocates the 7 N-double arrays, zeroed, and the two lines. Throws
  // std::bad_alloc when memory cannot be had; nothing is left half-built.
  static TumbraBuffers create(int fftSize);
};
