// The host chooses how many frames each call carries, and may change it
// from call to call: the output must not depend on it (beyond the amps'
// per-call test tone, see PluginProfile).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "stress/stress_host.h"

namespace stress {
namespace {

constexpr double kRate = 44100.0;
constexpr std::size_t kFrames = 12000;

std::vector<std::int32_t> randomSizes(std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<std::int32_t> size(1, kMaxBlock);
  std::vector<std::int32_t> sizes(64);
  for (auto& s : sizes) s = size(gen);
  // Small ones too, which a uniform draw up to 4096 almost never gives.
  for (std::size_t i = 0; i < sizes.size(); i += 3) sizes[i] = 1 + sizes[i] % 17;
  return sizes;
}

// The settings the output is rendered with: the defaults (with the test
// impulse where the plug-in reads files) and every parameter drawn at random.
struct Settings {
  const char* name;
  bool randomized;
  std::uint32_t seed;
};

AudioBuffer render(const Settings& settings, const std::vector<std::int32_t>& pattern) {
  auto plugin = start(static_cast<float>(kRate));
  if (!plugin) return {};
  if (settings.randomized) setAllParameters(*plugin, -1.0f, settings.seed);
  return processInBlocks(*plugin, noise(kRate, kFrames, 3), pattern);
}

TEST(HostStress, OutputDoesNotDependOnBlockSizes) {
  const std::vector<std::vector<std::int32_t>> patterns = {
      {1}, {2}, {3}, {511}, {4096}, randomSizes(11), {4096, 1, 7, 2048, 3}};
  for (const Settings& settings : {Settings{"defaults", false, 0}, Settings{"random", true, 5}}) {
    SCOPED_TRACE(settings.name);
    const AudioBuffer reference = render(settings, {64});
    ASSERT_EQ(reference.frames(), kFrames);
    if (!settings.randomized) {
      EXPECT_GT(inspect(reference).peak, 0.0f) << "the defaults make no sound";
    }
    for (const auto& pattern : patterns) {
      SCOPED_TRACE("first block " + std::to_string(pattern[0]) + " of " + std::to_string(pattern.size()));
      const AudioBuffer out = render(settings, pattern);
      ASSERT_EQ(out.frames(), kFrames);
      const float tolerance = profile().blockSizeTolerance;
      for (std::size_t c = 0; c < 2; ++c) {
        std::size_t firstDiff = kFrames;
        for (std::size_t i = 0; i < kFrames && firstDiff == kFrames; ++i)
          if (!(std::fabs(out.channels[c][i] - reference.channels[c][i]) <= tolerance)) firstDiff = i;
        EXPECT_EQ(firstDiff, kFrames) << "channel " << c << " differs from frame " << firstDiff << ": "
                                      << out.channels[c][firstDiff] << " against "
                                      << reference.channels[c][firstDiff] << " (tolerance " << tolerance << ")";
      }
    }
  }
}

}  // namespace
}  // namespace stress
