// Host threads automate every parameter, flip "LowQ/HighQ", switch the rate
// between 44.1 and 96 kHz and change programs while the audio thread runs:
// the audio thread never waits, and its output stays finite and bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "gorvane_test_support.h"

namespace {

using gorvane_test::GorvaneProbe;
namespace gp = gorvane_param;

// One effect instance is shared by three threads with no lock in the test, so any ordering between
// them has to come from the effect itself. The audio thread alone calls processReplacing; the
// other two call only setters.
TEST(GorvaneThreaded, AutomationDesignsAndRatesWhileAudioRuns) {
  GorvaneProbe g;
  const auto unit = gorvane_test::unitSpectrum(2048);
  g.setCabSpectrumForTest(0, unit.data(), static_cast<int>(unit.size()));
  g.setCabSpectrumForTest(1, unit.data(), static_cast<int>(unit.size()));
  g.setParameter(gp::kMonoStereo, 1.0f);

  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  std::atomic<bool> bad{false};
  std::atomic<float> peak{0.0f};

  // Block sizes are drawn from 1 to 1024, so calls end at irregular places; the buffers hold 1024
  // frames to match the largest draw.
  std::thread audio([&] {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> size(1, 1024);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> inL(1024), inR(1024), outL(1024), outR(1024);
    float local = 0.0f;
    while (!stop.load()) {
      const int n = size(rng);
      for (int i = 0; i < n; ++i) {
        inL[static_cast<std::size_t>(i)] = 0.5f * u(rng);
        inR[static_cast<std::size_t>(i)] = 0.5f * u(rng);
      }
      float* in[2] = {inL.data(), inR.data()};
      float* out[2] = {outL.data(), outR.data()};
      g.processReplacing(in, out, n);
      for (int i = 0; i < n; ++i) {
        const float l = outL[static_cast<std::size_t>(i)], r = outR[static_cast<std::size_t>(i)];
        // Checked apart from the peak because std::max(local, NaN) returns local, so a NaN would
        // leave no trace there. The flag is never reset.
        if (!std::isfinite(l) || !std::isfinite(r)) bad = true;
        local = std::max(local, std::max(std::fabs(l), std::fabs(r)));
      }
      frames += n;
    }
    // Published once, after the loop, so the peak may be read only after the join.
    peak = local;
  });

  std::thread automation([&] {
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> index(0, 32);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    while (!stop.load()) {
      const int i = index(rng);
      if (i == gp::kLoad1 || i == gp::kLoad2) continue;  // a file dialog has no place here
      g.setParameter(i, value(rng));
    }
  });

  std::thread designs([&] {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> action(0, 3);
    std::uniform_int_distribution<int> program(0, 9);
    int step = 0;
    while (!stop.load()) {
      switch (action(rng)) {
        // Cases 0 and 1 advance the same counter: actions 0, 1, 0 from the start give 1.0, 44100
        // and 1.0 again, so a call may repeat its last value.
        case 0: g.setParameter(gp::kLowHighQ, (++step & 1) ? 1.0f : 0.0f); break;
        case 1: g.setSampleRate((++step & 1) ? 96000.0f : 44100.0f); break;
        case 2: g.setProgram(program(rng)); break;
        // Puts a unit cabinet back after program changes; step is not advanced, so repeats hit the
        // same cabinet.
        default: g.setCabSpectrumForTest(step & 1, unit.data(), static_cast<int>(unit.size())); break;
      }
      // Limits this thread to about 7500 actions in the 1.5 s run.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  stop = true;
  audio.join();
  automation.join();
  designs.join();
  EXPECT_FALSE(bad.load());
  // At about 512 frames a call, roughly 20 calls pass this; it rules out a stalled audio thread.
  EXPECT_GT(frames.load(), 10000);
  // Unit cabinets, volumes and cross-feed at most 1, output gain at most 5.
  EXPECT_LT(peak.load(), 50.0f);
}

}  // namespace
