// Host threads change Tumbra's slots, files, programs and rate while the
// audio thread processes: the output stays finite and within the bound
// that the loaded impulses allow, and the audio thread never waits for a
// host thread (it skips a block instead). Built and run under
// ThreadSanitizer in CI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tumbra/tumbra_test_support.h"

namespace {

using namespace tumbra_test;
using Clock = std::chrono::steady_clock;

struct Files {
  std::string folder = tempDir();
  std::string names[2];
  double impulseL1 = 0.0;  // largest sum of |h| of a prepared impulse, at either N
  Files() {
    for (int i = 0; i < 2; ++i) {
      names[i] = "tumbra_threaded_" + std::to_string(i) + "_" + std::to_string(::getpid()) + ".wav";
      const std::vector<float> h = testImpulse(512 + 512 * i, 20 + i);
      EXPECT_TRUE(writeFloatWav(folder + names[i], h, 44100));
      for (int n : {2048, 4096}) {
        double sum = 0.0;
        for (double x : peakNormalised(h, n)) sum += std::fabs(x);
        impulseL1 = std::max(impulseL1, sum);
      }
    }
  }
  ~Files() {
    for (const auto& n : names) std::remove((folder + n).c_str());
  }
};

TEST(TumbraThreaded, HostThreadsChangeStateWhileAudioRuns) {
  Files files;
  auto t = std::make_unique<TumbraProbe>();
  for (int k = 0; k < kTumbraSlots; ++k) t->setSlot(k, {true, k % 2 == 1, 1.0f, k / 5.0f});
  t->setOutput(1.0f);
  t->setPower(true);

  // A preset naming a file in each slot, applied by setChunk.
  TumbraProgram preset = t->program(0);
  for (int k = 0; k < kTumbraSlots; ++k) {
    std::snprintf(preset.folder[k], sizeof preset.folder[k], "%s", files.folder.c_str());
    std::snprintf(preset.fileName[k], sizeof preset.fileName[k], "%s", files.names[k % 2].c_str());
    preset.bypass[k] = 1.0f;
    preset.freqLowPass[k] = 1.0f;
  }

  constexpr float kInputPeak = 0.5f;
  // Six slots, each at most |x|max × sum|h| before the sections, at volume
  // 1 and Output 1 with the mix gain of 5; the sections' gain stays below 2
  // (Q 0.7 has no resonant peak; the margin covers their transients).
  const double bound = 6.0 * 5.0 * 2.0 * kInputPeak * files.impulseL1;

  std::atomic<bool> stop{false};
  std::atomic<long> framesDone{0};
  double worst = 0.0;
  bool finite = true;
  std::thread audio([&] {
    const int kFrames = 256;
    std::vector<float> l = noise(kFrames, 1, kInputPeak), r = noise(kFrames, 2, kInputPeak);
    std::vector<float> ol(kFrames), orr(kFrames);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    while (!stop.load()) {
      t->processReplacing(in, out, kFrames);
      for (int i = 0; i < kFrames; ++i) {
        finite = finite && std::isfinite(ol[i]) && std::isfinite(orr[i]);
        worst = std::max({worst, std::fabs(static_cast<double>(ol[i])), std::fabs(static_cast<double>(orr[i]))});
      }
      framesDone += kFrames;
    }
  });

  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  std::thread host([&] {
    for (int step = 0; Clock::now() < end; ++step) {
      const int k = step % kTumbraSlots;
      switch (step % 8) {
        case 0:
          t->loadImpulse(k + 1, (files.folder + files.names[step % 2]).c_str());
          break;
        case 1:
          t->setEnabled(k, step % 3 != 0);
          break;
        case 2:
          t->setActive(k, step % 5 != 0);
          break;
        case 3:
          t->setLatency(static_cast<float>(step % 4) / 3.0f);
          break;
        case 4:
          t->setChunk(&preset, sizeof preset, true);
          break;
        case 5:
          t->setSlot(k, {true, step % 2 == 0, 1.0f, 0.5f, step % 2 ? 1.0f : 0.0f, 0.3f, 0.4f, 0.5f}, false);
          break;
        case 6:
          t->loadImpulse(k + 1, (files.folder + "missing.wav").c_str());
          break;
        case 7:
          if (step % 48 == 7) t->setSampleRate(step % 96 == 7 ? 96000.0f : 44100.0f);
          break;
      }
    }
    stop = true;
  });
  // A second host thread: reloads and loads compete with the first.
  std::thread host2([&] {
    for (int step = 0; Clock::now() < end; ++step) {
      if (step % 2) {
        t->reloadImpulses();
      } else {
        t->loadImpulse(step % 6 + 1, (files.folder + files.names[1]).c_str());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  host.join();
  host2.join();
  audio.join();

  EXPECT_TRUE(finite);
  EXPECT_LE(worst, bound);
  EXPECT_GT(worst, 0.0) << "nothing was heard: the slots never sounded";
  EXPECT_GT(framesDone.load(), 44100) << "the audio thread made too little progress";
}

// While a host thread holds the state, processReplacing returns silence at
// once and counts the call; it never waits for the lock.
TEST(TumbraThreaded, HeldStateGivesSilenceNotAWait) {
  auto t = std::make_unique<TumbraProbe>();
  t->setPower(false);  // pass-through, so silence shows the skip
  std::vector<float> l(128, 0.25f), r(128, -0.25f), ol(128, 1.0f), orr(128, 1.0f);
  float* in[2] = {l.data(), r.data()};
  float* out[2] = {ol.data(), orr.data()};
  const unsigned before = t->skippedCalls();
  {
    std::lock_guard<std::recursive_mutex> held(t->stateLock());
    std::thread audio([&] { t->processReplacing(in, out, 128); });  // deadlocks the test if it waited
    audio.join();
  }
  EXPECT_EQ(t->skippedCalls(), before + 1);
  EXPECT_TRUE(std::all_of(ol.begin(), ol.end(), [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(std::all_of(orr.begin(), orr.end(), [](float v) { return v == 0.0f; }));
  t->processReplacing(in, out, 128);
  EXPECT_EQ(ol, l);
  EXPECT_EQ(t->skippedCalls(), before + 1);
}

}  // namespace
