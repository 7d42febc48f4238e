// Oskel while audio runs: host threads automate all 13 parameters, change
// programs, load chunks and switch rates; the audio thread must keep
// producing finite, bounded output and never wait.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "oskel_probe.h"

using namespace sindra_test;

// Three threads share one instance with no lock on the test's side, so any coordination has to
// come from the effect itself.
TEST(OskelThreaded, AutomationProgramsChunksAndRatesWhileAudioRuns) {
  // Chunks to load, made beforehand in another instance: Red Modern at 8x
  // in stereo, and a preset of Orange Vintage at 4x.
  std::vector<unsigned char> bank, preset;
  {
    OskelProbe source;
    source.setParameter(1, 1.0f);
    source.setParameter(2, 1.0f);
    source.setParameter(11, 1.0f);
    source.setParameter(10, 1.0f);
    bank = chunkOf(source, false);
    // The bank was copied out above, so these changes reach only the preset. Parameter 10 is left
    // at 1, so the preset keeps stereo on.
    source.setParameter(1, 0.0f);
    source.setParameter(2, 0.0f);
    source.setParameter(11, 0.5f);
    preset = chunkOf(source, true);
  }

  OskelProbe fx;
  std::atomic<bool> hostDone{false};
  // fetch_sub returns the count before the decrement, so the host thread that reads 1 is the last
  // one and ends the audio loop.
  std::atomic<int> hostThreadsLeft{2};
  std::atomic<long> blocks{0};
  std::atomic<bool> bad{false};

  std::thread audio([&] {
    std::mt19937 rng(1);
    std::vector<float> inL(512), inR(512), outL(512), outR(512);
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    while (!hostDone.load()) {
      // Gives 1 to 512 frames, never more than the buffers hold.
      const int frames = 1 + static_cast<int>(rng() % 512);
      for (int i = 0; i < frames; ++i) {
        inL[i] = level(rng);
        inR[i] = level(rng);
      }
      float* in[2] = {inL.data(), inR.data()};
      float* out[2] = {outL.data(), outR.data()};
      fx.processReplacing(in, out, frames);
      for (int i = 0; i < frames; ++i) {
        // The isfinite tests are needed beside the bound, because a comparison of NaN with 100 is
        // false.
        if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]) || std::fabs(outL[i]) > 100.0f ||
            std::fabs(outR[i]) > 100.0f) {
          bad = true;
        }
      }
      blocks.fetch_add(1);
    }
  });

  std::thread automation([&] {
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    char text[64];
    // Runs at least 6000 changes and goes on until 400 blocks are done, so a slow audio thread
    // still overlaps with the automation.
    for (int k = 0; k < 6000 || blocks.load() < 400; ++k) {
      const int index = static_cast<int>(rng() % 13);
      float v = value(rng);
      if (k % 97 == 0) v = std::nanf("");
      // Comes second, so where both conditions hold, as at k = 0, the huge value replaces the NaN.
      if (k % 89 == 0) v = 1e30f;
      fx.setParameter(index, v);
      fx.getParameter(index);
      fx.getParameterDisplay(index, text);
      if (k % 16 == 0) std::this_thread::yield();
    }
    if (hostThreadsLeft.fetch_sub(1) == 1) hostDone = true;
  });

  std::thread control([&] {
    std::mt19937 rng(3);
    // The zero rate is a deliberate invalid value among valid ones.
    const float rates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 0.0f};
    for (int k = 0; k < 300 || blocks.load() < 400; ++k) {
      switch (rng() % 4) {
        case 0: fx.setProgram(static_cast<VstInt32>(rng() % 10)); break;
        case 1: fx.setChunk(bank.data(), static_cast<VstInt32>(bank.size()), false); break;
        case 2: fx.setChunk(preset.data(), static_cast<VstInt32>(preset.size()), true); break;
        default: fx.setSampleRate(rates[rng() % 5]); break;
      }
      std::this_thread::yield();
    }
    if (hostThreadsLeft.fetch_sub(1) == 1) hostDone = true;
  });

  // The host threads are joined first, since audio stops only after both have finished.
  automation.join();
  control.join();
  audio.join();
  EXPECT_FALSE(bad.load());
  EXPECT_GE(blocks.load(), 400);
}
