// One deferred reload of all impulses, prepared in full on the host thread
// that asks for it and installed by the audio thread at the top of its next
// call: the block length, and the transformed impulse of every slot whose program names
// a file. Published through a DesignExchange, so the audio thread copies a
// finished record and never waits for a file.
#pragma once

#include <cstdint>
#include <memory>

#include "core/real_fft.h"
#include "tumbra/tumbra_program.h"

struct TumbraReload {
  // The longest transform: a record serves either length without being
  // re-sized, so building one never allocates.
  static constexpr int kMaxFftSize = RealFft4096::kSize;

  // Which request this is; republishing a request not yet installed keeps
  // its number, so the audio thread installs each request once.
  std::uint32_t generation = 0;
  int fftSize = 0;      // N the impulses were transformed for
  int blockLength = 0;  // B from the Latency value
  bool hasFile[kTumbraSlots] = {};  // the slot is reloaded; else it keeps its spectrum
  std::unique_ptr<double[]> spectrum[kTumbraSlots];  // fftSize values used

  TumbraReload() {
    for (auto& s : spectrum) s.reset(new double[kMaxFftSize]());
  }
};
