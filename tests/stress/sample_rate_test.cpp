// Hosts run at any rate from telephone to high-resolution audio and switch
// between them while a project stays open: the output stays finite and
// bounded for every setting at every rate.
#include <gtest/gtest.h>

#include <random>

#include "stress/stress_host.h"

namespace stress {
namespace {

constexpr float kRates[] = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f};

// Each parameter at the same value, from one end of the range to the
// other (0.95 puts a 12 kHz low-pass cut-off above half of 22050 Hz), or
// drawn at random.
constexpr float kRandom = -1.0f;
constexpr float kValues[] = {0.0f, 0.5f, 0.95f, 1.0f, kRandom};

void expectHealthy(const AudioBuffer& out, const std::string& what) {
  const OutputCheck c = inspect(out);
  EXPECT_TRUE(c.finite) << what << ": non-finite output from frame " << c.firstBad;
  EXPECT_LT(c.peak, kOutputBound) << what;
}

TEST(HostStress, EveryRateAndSettingGivesBoundedOutput) {
  std::uint32_t seed = 1;
  for (float rate : kRates) {
    for (float value : kValues) {
      const std::string what = "rate " + std::to_string(rate) + ", every parameter at " +
                               (value == kRandom ? std::string("random") : std::to_string(value));
      auto plugin = start(rate);
      if (!plugin) return;
      setAllParameters(*plugin, value, ++seed);
      // A quarter of a second, at least two of the longest convolution blocks.
      const auto frames = static_cast<std::size_t>(rate / 4);
      expectHealthy(processInBlocks(*plugin, noise(rate, frames, seed), {256, 1000}), what);
    }
  }
}

TEST(HostStress, RateChangesMidStreamGiveBoundedOutput) {
  auto plugin = start(44100.0f);
  if (!plugin) return;
  setAllParameters(*plugin, kRandom, 99);
  std::mt19937 gen(17);
  // Every rate after every other, the way a user tries a project's rates.
  std::vector<float> order;
  for (float from : kRates)
    for (float to : kRates)
      if (from != to) order.insert(order.end(), {from, to});
  for (std::size_t i = 0; i < order.size(); ++i) {
    const float rate = order[i];
    plugin->suspend();
    plugin->setSampleRate(rate);
    plugin->resume();
    const std::vector<std::int32_t> sizes = {static_cast<std::int32_t>(1 + gen() % 600), 64};
    expectHealthy(processInBlocks(*plugin, noise(rate, 3000, static_cast<std::uint32_t>(i)), sizes),
                  "change " + std::to_string(i) + " to rate " + std::to_string(rate));
    if (i % 8 == 0) setAllParameters(*plugin, kRandom, static_cast<std::uint32_t>(1000 + i));
  }
}

}  // namespace
}  // namespace stress
