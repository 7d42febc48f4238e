// Shared pieces of the Tumbra tests: a probe that sets slot state the way
// the parameters do, a float WAV writer independent of the reader under
// test, and the time-domain reference of a slot's output.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tumbra/tumbra.h"

namespace tumbra_test {

inline VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

struct SlotSetup {
  bool enabled = true;
  bool right = false;     // convolves the right input
  float volume = 1.0f;
  float pan = 0.0f;
  float phase = 0.0f;     // >= 0.5 inverts
  float highPass = 0.0f;  // 0: section off
  float lowPass = 1.0f;   // 1: section off
  float delay = 0.0f;     // × 220 samples
};

// Reaches the protected state; every change that touches buffers takes
// stateMutex as a host thread would.
class TumbraProbe : public Tumbra {
 public:
  TumbraProbe() : Tumbra(quietHost) {}

  // settle: also sets the smoothed volume and pan (only while no audio runs).
  void setSlot(int k, const SlotSetup& s, bool settle = true) {
    std::lock_guard<std::recursive_mutex> lock(stateMutex);
    CabSlot& c = slots[k];
    c.setEnabled(s.enabled ? 1.0 : 0.0);
    c.setHighPass(s.highPass);
    c.setLowPass(s.lowPass);
    c.setPhase(s.phase);
    c.setDelay(s.delay);
    leftSource[k] = s.right ? 0 : 1;
    rightSource[k] = s.right ? 2 : 0;
    volumeTarget[k] = s.volume;
    panTarget[k] = s.pan;
    if (settle) {
      volume[k] = s.volume;
      pan[k] = s.pan;
    }
  }
  void setEnabled(int k, bool on) {
    std::lock_guard<std::recursive_mutex> lock(stateMutex);
    slots[k].setEnabled(on ? 1.0 : 0.0);
  }
  void setActive(int k, bool on) { active[k] = on ? 1 : 0; }
  void setOutput(float v) { outputLevel = v; }
  void setPower(bool on) { powerOn = on ? 1 : 0; }
  // As the Latency parameter without an editor: the value, and a reload request.
  void setLatency(float v) {
    std::lock_guard<std::recursive_mutex> lock(programMutex);
    latencyValue = v;
    requestReload();
  }
  void setSlotFile(int k, const std::string& folder, const std::string& file) {
    std::lock_guard<std::recursive_mutex> lock(programMutex);
    TumbraProgram& p = programs[curProgram];
    std::snprintf(p.folder[k], sizeof p.folder[k], "%s", folder.c_str());
    std::snprintf(p.fileName[k], sizeof p.fileName[k], "%s", file.c_str());
    // As the actions that change a record's files do: a pending reload is
    // built again from the record.
    if (reloadPending()) publishReload();
  }
  std::recursive_mutex& stateLock() { return stateMutex; }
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

// 32-bit float mono RIFF/WAVE, written byte by byte (little-endian).
inline bool writeFloatWav(const std::string& path, const std::vector<float>& samples, std::uint32_t rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  auto u32 = [&](std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 4);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(3);  // IEEE float
  u16(1);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(32);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  for (float s : samples) {
    std::uint32_t bits;
    std::memcpy(&bits, &s, 4);
    u32(bits);
  }
  return std::fclose(f) == 0;
}

// A cabinet-like test impulse: decaying noise from a fixed seed, first
// sample well above the trim threshold.
inline std::vector<float> testImpulse(int length, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> h(static_cast<std::size_t>(length));
  for (int n = 0; n < length; ++n) h[n] = u(rng) * static_cast<float>(std::exp(-6.0 * n / length));
  h[0] = 0.75f;
  return h;
}

// The impulse as the loader should store it: divided by the largest bin
// magnitude over bins 0..N/2 of its N-point DFT (direct sums, table trig).
inline std::vector<double> peakNormalised(const std::vector<float>& h, int fftSize) {
  std::vector<double> c(static_cast<std::size_t>(fftSize)), s(static_cast<std::size_t>(fftSize));
  for (int i = 0; i < fftSize; ++i) {
    c[i] = std::cos(2.0 * M_PI * i / fftSize);
    s[i] = std::sin(2.0 * M_PI * i / fftSize);
  }
  double peak = 0.0;
  for (int k = 0; k <= fftSize / 2; ++k) {
    double re = 0.0, im = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n) {
      const std::size_t idx = (static_cast<std::size_t>(k) * n) % static_cast<std::size_t>(fftSize);
      re += h[n] * c[idx];
      im += h[n] * s[idx];
    }
    peak = std::max(peak, std::sqrt(re * re + im * im));
  }
  std::vector<double> out(h.size());
  for (std::size_t n = 0; n < h.size(); ++n) out[n] = h[n] / (peak + 1e-40);
  return out;
}

// y[n] = sum_m h[m] x[n - m - delay], zero before the start.
inline std::vector<double> delayedConvolution(const std::vector<float>& x, const std::vector<double>& h,
                                              int delay) {
  std::vector<double> y(x.size(), 0.0);
  for (std::size_t n = static_cast<std::size_t>(delay); n < x.size(); ++n) {
    const std::size_t t = n - static_cast<std::size_t>(delay);
    double acc = 0.0;
    const std::size_t mMax = std::min(h.size() - 1, t);
    for (std::size_t m = 0; m <= mMax; ++m) acc += h[m] * x[t - m];
    y[n] = acc;
  }
  return y;
}

inline std::vector<float> noise(std::size_t frames, std::uint32_t seed, float amplitude) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-amplitude, amplitude);
  std::vector<float> v(frames);
  for (float& x : v) x = u(rng);
  return v;
}

inline std::string tempDir() {
  const char* t = std::getenv("TMPDIR");
  return std::string(t && *t ? t : "/tmp") + "/";
}

}  // namespace tumbra_test
