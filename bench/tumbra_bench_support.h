// Tumbra set up for measurement: six enabled slots with impulses, as a
// restored program would leave them, set through the protected state.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tumbra/tumbra.h"

namespace tumbra_bench {

inline VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// 32-bit float WAV, little-endian, channels of equal length interleaved.
inline void writeFloatWav(const std::string& path, const std::vector<std::vector<float>>& channels,
                          std::uint32_t rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const auto count = static_cast<std::uint16_t>(channels.size());
  const std::size_t frames = channels.empty() ? 0 : channels[0].size();
  const std::uint32_t bytes = static_cast<std::uint32_t>(frames * count * 4);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(3);
  u16(count);
  u32(rate);
  u32(rate * 4 * count);
  u16(static_cast<std::uint16_t>(4 * count));
  u16(32);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (std::size_t i = 0; i < frames; ++i) {
    for (const auto& c : channels) std::fwrite(&c[i], 4, 1, f);
  }
  std::fclose(f);
}

inline void writeFloatWav(const std::string& path, const std::vector<float>& s, std::uint32_t rate) {
  writeFloatWav(path, std::vector<std::vector<float>>{s}, rate);
}

// Slot k's 1024-sample impulse: decaying noise after a unit first sample.
inline std::vector<float> benchImpulse(int k) {
  std::mt19937 rng(static_cast<std::uint32_t>(100 + k));
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> h(1024);
  for (int n = 0; n < 1024; ++n) h[n] = u(rng) * static_cast<float>(std::exp(-5.0 * n / 1024.0));
  h[0] = 1.0f;
  return h;
}

class BenchTumbra : public Tumbra {
 public:
  // Six slots (or the first activeSlots), alternating channels from the
  // left, each with its own 1024-sample impulse. highPass/lowPass:
  // parameter values (0 and 1 switch the sections off).
  BenchTumbra(int blockLength, float highPass, float lowPass, int activeSlots = kTumbraSlots)
      : Tumbra(quietHost) {
    const float latency = blockLength == 64 ? 0.0f : blockLength == 128 ? 0.3f : blockLength == 256 ? 0.6f : 1.0f;
    for (int k = 0; k < kTumbraSlots; ++k) {
      const std::vector<float> h = benchImpulse(k);
      const std::string path = "/tmp/tumbra_bench_" + std::to_string(::getpid()) + "_" + std::to_string(k) + ".wav";
      writeFloatWav(path, h, 44100);
      loadImpulse(k + 1, path.c_str());
      std::remove(path.c_str());
      CabSlot& s = slots[k];
      s.setEnabled(k < activeSlots ? 1.0 : 0.0);
      s.setHighPass(highPass);
      s.setLowPass(lowPass);
      s.setDelay(0.1);
      leftSource[k] = k % 2 ? 0 : 1;
      rightSource[k] = k % 2 ? 2 : 0;
      volumeTarget[k] = 0.5f;
      panTarget[k] = static_cast<float>(k) / 5.0f;
    }
    outputLevel = 0.5f;
    powerOn = 1;
    latencyValue = latency;
    // The first call takes B; no files in the program, so the slots keep
    // the impulses loaded above.
    std::lock_guard<std::recursive_mutex> records(programMutex);
    requestReload();
  }
  void disableAll() {
    for (CabSlot& s : slots) s.setEnabled(0.0);
  }
  // Filter histories that have gone subnormal, over all slots.
  int subnormalFilterStates() const {
    int n = 0;
    for (const CabSlot& s : slots) {
      for (double v : {s.lowPass.x1, s.lowPass.x2, s.lowPass.y1, s.lowPass.y2, s.highPass.x1, s.highPass.x2,
                       s.highPass.y1, s.highPass.y2})
        n += std::fpclassify(v) == FP_SUBNORMAL;
    }
    return n;
  }
};

// Host-style calls of `chunk` frames over `frames` frames of one buffer.
inline void run(Tumbra& t, std::vector<float>& l, std::vector<float>& r, std::vector<float>& ol,
                std::vector<float>& orr, int chunk) {
  const int frames = static_cast<int>(l.size());
  for (int pos = 0; pos < frames; pos += chunk) {
    const int n = std::min(chunk, frames - pos);
    float* in[2] = {l.data() + pos, r.data() + pos};
    float* out[2] = {ol.data() + pos, orr.data() + pos};
    t.processReplacing(in, out, n);
  }
}

}  // namespace tumbra_bench
