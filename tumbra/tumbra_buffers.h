// All sample memory of one Tumbra instance at one transform length N.
// Allocated as a whole so that a change of N either succeeds completely or
// leaves the previous set in place.
#pragma once

#include <memory>

#include "tumbra/tumbra_program.h"

struct TumbraBuffers {
  int fftSize = 0;  // N: every array below except the delay lines has N doubles

  std::unique_ptr<double[]> impulseBuffer;
  std::unique_ptr<double[]> normalizeScratch[2];
  std::unique_ptr<double[]> loaderSpectrum;
  std::unique_ptr<double[]> normalizedSpectrum;
  std::unique_ptr<double[]> impulseSpectrum[kTumbraSlots];
  std::unique_ptr<double[]> inputBlock[2];  // left, right
  std::unique_ptr<double[]> inputSpectrum[2];
  std::unique_ptr<double[]> timeBlock[kTumbraSlots];
  std::unique_ptr<double[]> product[kTumbraSlots];
  std::unique_ptr<double[]> overlap[kTumbraSlots];
  std::unique_ptr<double[]> output[kTumbraSlots];

  // Allocates the 39 N-double arrays, zeroed. Throws std::bad_alloc, leaving
  // *this untouched, when memory cannot be had.
  static TumbraBuffers create(int fftSize);
};

// The delay lines keep the length fixed at construction for the object's life.
struct TumbraDelayLines {
  int maxDelay = 0;
  std::unique_ptr<double[]> line[kTumbraSlots];

  static TumbraDelayLines create(int maxDelay);
};
