// Host automation from the host's own thread while the audio thread
// processes: all 84 parameters swept at random, program changes and
// setChunk with records naming impulse files. The output stays finite and
// bounded. Built and run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/tumbra/tumbra_editor_fake.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(TumbraAutomationThreaded, RandomSweepsProgramChangesAndChunksWhileAudioRuns) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tumbra_automation_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string folder = dir.string() + "/";
  double impulseL1 = 0.0;  // largest sum of |h| of a prepared impulse
  for (int i = 0; i < 2; ++i) {
    const std::vector<float> h = tumbra_test::testImpulse(300 + 400 * i, 70 + i);
    ASSERT_TRUE(tumbra_test::writeFloatWav(folder + "ir" + std::to_string(i) + ".wav", h, 44100));
    double sum = 0.0;
    for (double x : tumbra_test::peakNormalised(h, 2048)) sum += std::fabs(x);
    impulseL1 = std::max(impulseL1, sum);
  }

  auto tOwner = std::make_unique<tumbra_fake::ActionProbe>();

  tumbra_fake::ActionProbe& t = *tOwner;
  // The load buttons run the dialog on the automation thread: cancelled.
  tumbra_fake::ScriptedDialog dialog(nullptr);

  // A record naming a file in every slot, all slots on.
  TumbraProgram preset = t.current();
  for (int k = 0; k < kTumbraSlots; ++k) {
    std::snprintf(preset.folder[k], sizeof preset.folder[k], "%s", folder.c_str());
    std::snprintf(preset.fileName[k], sizeof preset.fileName[k], "ir%d.wav", k % 2);
    preset.bypass[k] = 1.0f;
  }

  constexpr float kInputPeak = 0.5f;
  // Worst case of the mix with every value in 0..1: six slots at full
  // volume, gain 5 × Output; the filters may overshoot a little.
  const double bound = 5.0 * kTumbraSlots * kInputPeak * impulseL1 * 2.0 + kInputPeak;

  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  std::atomic<bool> finite{true};
  std::atomic<bool> bounded{true};
  std::thread audio([&] {
    std::vector<float> in = tumbra_test::noise(128, 9, kInputPeak), l(128), r(128);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {l.data(), r.data()};
    while (!stop.load()) {
      t.processReplacing(ins, outs, 128);
      for (int n = 0; n < 128; ++n) {
        if (!std::isfinite(l[n]) || !std::isfinite(r[n])) finite = false;
        if (std::fabs(l[n]) > bound || std::fabs(r[n]) > bound) bounded = false;
      }
      frames += 128;
    }
  });

  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  std::uniform_int_distribution<int> index(0, 83);
  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  long operations = 0;
  while (Clock::now() < end || operations < 300) {
    if (operations % 97 == 0) {
      ASSERT_EQ(t.setChunk(&preset, sizeof preset, true), 1);
    } else if (operations % 41 == 0) {
      t.setProgram(static_cast<VstInt32>(rng() % 10));
    } else {
      t.setParameter(index(rng), value(rng));
    }
    ++operations;
    if (operations > 20000) break;
  }
  stop = true;
  audio.join();

  EXPECT_GT(frames.load(), 0);
  EXPECT_TRUE(finite.load());
  EXPECT_TRUE(bounded.load());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
