#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "core/clamp_unit.h"
#include "core/scoped_flush_denormals.h"
#include "tumbra/tumbra.h"

namespace {

// One-pole smoothing per frame: x = 0.999 x + 0.001 target, in double,
// stored as float.
constexpr double kSmoothKeep = 0.999;
constexpr double kSmoothTake = 0.001;
// Fixed gain of the mix.
constexpr double kMixGain = 5.0;

void writeSilence(float** outputs, VstInt32 sampleFrames) {
  if (sampleFrames <= 0) return;
  std::memset(outputs[0], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
  std::memset(outputs[1], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
}

}  // namespace

void Tumbra::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  // Never wait: a host thread holding the state is copying into or
  // replacing buffers, for a few microseconds.
  std::unique_lock<std::recursive_mutex> state(stateMutex, std::try_to_lock);
  if (!state.owns_lock()) {
    skippedCalls_.fetch_add(1, std::memory_order_relaxed);
    writeSilence(outputs, sampleFrames);
    return;
  }
  const ScopedFlushDenormals flushDenormals;
  // A pending reload was prepared in full on the thread that asked for it;
  // it is installed before the first frame, also when sampleFrames is 0.
  if (reloads.adopt()) installReload(reloads.active());
  if (sampleFrames <= 0) return;
  processFrames(inputs, outputs, sampleFrames);
}

void Tumbra::processFrames(float** inputs, float** outputs, VstInt32 sampleFrames) {
  const float* inLeft = inputs[0];
  const float* inRight = inputs[1];
  float* outLeft = outputs[0];
  float* outRight = outputs[1];
  double* const blockLeft = buf.inputBlock[0].get();
  double* const blockRight = buf.inputBlock[1].get();
  const int b = blockLength;
  constexpr int K = kTumbraSlots;

  // Settings that host threads write are read once per call (the enable
  // switches cannot change at all while this call holds stateMutex).
  // Smoothed values, in use and targets, in four groups of six:
  // volume, pan, high-pass cut-off, low-pass cut-off.
  double value[4 * K];
  double take[4 * K];  // 0.001 × target: the same product every frame
  double sign[K];
  double gate[K];  // active
  for (int k = 0; k < K; ++k) {
    CabSlot& s = slots[k];
    value[k] = volume[k];
    value[K + k] = pan[k];
    value[2 * K + k] = s.highPassHzInUse;
    value[3 * K + k] = s.lowPassHzInUse;
    // Stored as received (a chunk may hold any value); used within 0..1.
    take[k] = kSmoothTake * clampUnit(volumeTarget[k].load());
    take[K + k] = kSmoothTake * clampUnit(panTarget[k].load());
    take[2 * K + k] = kSmoothTake * s.highPassHz.load(std::memory_order_relaxed);
    take[3 * K + k] = kSmoothTake * s.lowPassHz.load(std::memory_order_relaxed);
    sign[k] = s.sign.load(std::memory_order_relaxed);
    gate[k] = active[k].load();
    const int enabled = s.enabled.load(std::memory_order_relaxed);
    // A slot that a program change switched off is cleared here: the
    // change leaves its buffers alone until its reload is installed.
    if (!enabled && slotWasEnabled[k]) s.clear();
    slotWasEnabled[k] = enabled != 0;
    route[k] = enabled * (leftSource[k] + rightSource[k]);
  }
  const bool on = powerOn.load() != 0;
  const double level = clampUnit(outputLevel.load());
  auto smoothAll = [&] {
    for (int v = 0; v < 4 * K; ++v) value[v] = static_cast<float>(kSmoothKeep * value[v] + take[v]);
  };
  // Once every value is a fixed point of its smoothing step (it gets there
  // within about a second of a change and stays, the targets being fixed
  // for the call), further steps change nothing and are left out.
  auto settled = [&] {
    bool fixed = true;
    for (int v = 0; v < 4 * K; ++v) fixed &= static_cast<float>(kSmoothKeep * value[v] + take[v]) == value[v];
    return fixed;
  };
  auto storeSmoothed = [&] {
    for (int k = 0; k < K; ++k) {
      volume[k] = static_cast<float>(value[k]);
      pan[k] = static_cast<float>(value[K + k]);
      slots[k].highPassHzInUse = value[2 * K + k];
      slots[k].lowPassHzInUse = value[3 * K + k];
    }
  };

  constexpr int kRun = 64;
  if (!on) {
    for (VstInt32 i = 0; i < sampleFrames; i += kRun) {
      const int run = static_cast<int>(std::min<VstInt32>(kRun, sampleFrames - i));
      if (!settled()) {
        for (int j = 0; j < run; ++j) smoothAll();
      }
      for (int j = 0; j < run; ++j) {
        // Both inputs are read before either output is written: the host
        // may pass the same arrays.
        const float inL = inLeft[i + j];
        const float inR = inRight[i + j];
        outLeft[i + j] = inL;
        outRight[i + j] = inR;
      }
    }
    storeSmoothed();
    return;
  }

  // Runs of frames inside one block: the delay lines read output, which
  // only the block step at a run's end changes, so each slot steps its
  // line for the whole run first. The mix then goes slot by slot over the
  // run, adding in the same order as frame by frame.
  double delayed[K][kRun];
  double volumeRun[K][kRun];
  double panRun[K][kRun];
  double left[kRun];
  double right[kRun];
  VstInt32 i = 0;
  while (i < sampleFrames) {
    const bool reachesEnd = blockPos >= b - 1 || sampleFrames - i >= b - blockPos;
    int run = blockPos >= b - 1 ? 1 : b - blockPos;
    if (sampleFrames - i < run) run = static_cast<int>(sampleFrames - i);
    bool lastOfBlock = reachesEnd;
    if (run > kRun) {
      run = kRun;
      lastOfBlock = false;
    }
    for (int k = 0; k < K; ++k) slots[k].delaySteps(blockPos, run, delayed[k]);
    // Both inputs are read before any output is written: the host may
    // pass the same arrays. The mix does not read the input block.
    for (int j = 0; j < run; ++j) {
      blockLeft[blockPos + j] = inLeft[i + j];
      blockRight[blockPos + j] = inRight[i + j];
    }
    const bool fixed = settled();
    if (!fixed) {
      for (int j = 0; j < run; ++j) {
        smoothAll();
        for (int k = 0; k < K; ++k) {
          volumeRun[k][j] = value[k];
          panRun[k][j] = value[K + k];
        }
      }
    }
    // The sums start at +0: the first slot that adds adds to 0.0 and the
    // others to the sums so far.
    bool started = false;
    auto mix = [&](int k, auto first) {
      const double* const d = delayed[k];
      const double sk = sign[k];
      const double gk = gate[k];
      constexpr bool kFirst = decltype(first)::value;
      if (fixed) {
        const double vk = value[k];
        const double pk = value[K + k];
        for (int j = 0; j < run; ++j) {
          const double weighted = d[j] * vk * sk * gk;
          left[j] = (kFirst ? 0.0 : left[j]) + (1.0 - pk) * weighted;
          right[j] = (kFirst ? 0.0 : right[j]) + pk * weighted;
        }
      } else {
        const double* const vk = volumeRun[k];
        const double* const pk = panRun[k];
        for (int j = 0; j < run; ++j) {
          const double weighted = d[j] * vk[j] * sk * gk;
          left[j] = (kFirst ? 0.0 : left[j]) + (1.0 - pk[j]) * weighted;
          right[j] = (kFirst ? 0.0 : right[j]) + pk[j] * weighted;
        }
      }
    };
    for (int k = 0; k < K; ++k) {
      // A slot whose delayed output is all zero adds only zeros (the sums
      // start at +0 and never become -0), so it is left out. The test is
      // on the bits, sign left out, so that it vectorises and NaN counts.
      const double* const d = delayed[k];
      std::uint64_t sounding;
      std::memcpy(&sounding, &d[0], sizeof sounding);
      sounding <<= 1;
      for (int j = 1; j < run && sounding == 0; ++j) {
        std::uint64_t bits;
        std::memcpy(&bits, &d[j], sizeof bits);
        sounding |= bits << 1;
      }
      if (sounding == 0) continue;
      if (started) {
        mix(k, std::false_type{});
      } else {
        mix(k, std::true_type{});
        started = true;
      }
    }
    if (!started) {
      for (int j = 0; j < run; ++j) left[j] = right[j] = 0.0;
    }
    for (int j = 0; j < run; ++j) {
      outLeft[i + j] = static_cast<float>((left[j] * kMixGain) * level);
      outRight[i + j] = static_cast<float>((right[j] * kMixGain) * level);
    }
    i += run;
    if (lastOfBlock) {
      storeSmoothed();  // the block step uses the cut-offs of this frame
      runBlockStep();
      blockPos = 0;
    } else {
      blockPos += run;
    }
  }
  storeSmoothed();
}

void Tumbra::runBlockStep() {
  bool readsLeft = false;
  bool readsRight = false;
  for (int k = 0; k < kTumbraSlots; ++k) {
    readsLeft = readsLeft || route[k] == 1;
    readsRight = readsRight || route[k] == 2;
  }
  if (!readsLeft && !readsRight) return;
  const double rate = sampleRate;
  // Channel by channel: one transform of the block into the channel's
  // line, then every slot reading it, while that spectrum is in cache.
  for (int c = 0; c < 2; ++c) {
    if (!(c == 0 ? readsLeft : readsRight)) continue;
    FrequencyDelayLine& line = buf.inputLine[c];
    line.push(buf.inputBlock[c].get(), blockLength);
    for (int k = 0; k < kTumbraSlots; ++k) {
      if (route[k] == c + 1) slots[k].processBlock(line, rate);
    }
  }
}
