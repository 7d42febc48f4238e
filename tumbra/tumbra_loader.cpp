#include <algorithm>

#include "tumbra/tumbra.h"

namespace {

int blockLengthForLatency(float v) {
  if (v < 0.25f) return 64;
  if (v < 0.5f) return 128;
  if (v < 0.75f) return 256;
  return 512;
}

}  // namespace

void Tumbra::reloadImpulses() {
  blockLength = blockLengthForLatency(latencyValue);
  latencySamples = static_cast<float>(blockLength);
  std::fill_n(buf.inputBlock[0].get(), fftSize, 0.0);
  std::fill_n(buf.inputBlock[1].get(), fftSize, 0.0);
  for (int k = 0; k < kTumbraSlots; ++k) {
    std::fill_n(buf.overlap[k].get(), fftSize, 0.0);
    std::fill_n(buf.output[k].get(), fftSize, 0.0);
  }
  blockPos = 0;
  reloadFlag = 0;
}

void Tumbra::loadImpulse(int /*slot*/, const char* /*path*/) {}
