#include "tumbra/tumbra_buffers.h"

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
  for (auto& a : b.impulseSpectrum) a = zeroed(n);
  for (auto& a : b.inputBlock) a = zeroed(n);
  for (auto& a : b.inputSpectrum) a = zeroed(n);
  for (auto& a : b.timeBlock) a = zeroed(n);
  for (auto& a : b.product) a = zeroed(n);
  for (auto& a : b.overlap) a = zeroed(n);
  for (auto& a : b.output) a = zeroed(n);
  return b;
}

TumbraDelayLines TumbraDelayLines::create(int maxDelay) {
  TumbraDelayLines d;
  d.maxDelay = maxDelay;
  // At least one element: a rate of 0 at construction must not leave the line empty.
  for (auto& a : d.line) a = zeroed(maxDelay > 0 ? maxDelay : 1);
  return d;
}
