/*
 * Builds the shared arrays in a local object and turns a delay line's false return into the
 * std::bad_alloc that new throws, so unwinding frees what was already made.
 */
#include "tumbra/tumbra_buffers.h"

#include <new>

namespace {

std::unique_ptr<double[]> zeroed(int count) { return std::unique_ptr<double[]>(new double[count]()); }

}  // namespace

TumbraBuffers TumbraBuffers::create(int n) {
  TumbraBuffers b;
  b.fftSize = n;
  b.impulseBuffer = zeroed(n);
  for (auto& a : b.normalizeScratch) a = zeroed(n);
  b.loaderSpectrum = zeroed(n);
  b.normalizedSpectrum = zeroed(n);
  for (auto& a : b.inputBlock) a = zeroed(n);
  for (auto& l : b.inputLine) {
    if (!l.allocate(n)) throw std::bad_alloc();
  }
  return b;
}
