/*
 * Renders known ramps through the gain fixture and compares the output with the input times the
 * gain. Helpers build the ramp and an opened, suspended plug-in; renderBuffer then handles
 * resuming, cutting into blocks and suspending. The tests vary the block size, the input's
 * channels and length, and the conditions under which it must refuse.
 */
#include "host/lib/render.h"

#include <gtest/gtest.h>

#include "tests/host/host_test_support.h"

namespace {

// Distinct values everywhere, so a block that is skipped, repeated or
// shifted shows up as a mismatch at its first sample.
AudioBuffer ramps(std::size_t channels, std::size_t frames) {
  // Counting from i + 1 keeps frame 0 off zero, where silence would pass for a correct sample: it
  // is 0.001 on channel 0 and -0.002 on the other.
  AudioBuffer audio(channels, frames, 48000.0);
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < frames; ++i)
      audio.channels[c][i] = static_cast<float>(i + 1) * (c == 0 ? 0.001f : -0.002f);
  return audio;
}

// Gives null when loading fails, so callers assert on the result before using it.
std::unique_ptr<PluginInstance> gainPlugin(float parameter) {
  std::string error;
  auto plugin = PluginInstance::load(host_test::fixture("fixture_gain"), error);
  if (plugin) {
    plugin->open();
    plugin->setParameter(0, parameter);
  }
  return plugin;
}

class RenderInBlocks : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(RenderInBlocks, GivesEverySampleOnceInOrder) {
  // The fixture doubles its parameter, so 0.75 is a gain of 1.5.
  auto plugin = gainPlugin(0.75f);
  ASSERT_NE(plugin, nullptr);
  // With blocks of 64, 777 frames make 12 full blocks and a last one of 9, which must be neither
  // dropped nor padded in the output.
  const AudioBuffer input = ramps(2, 777);
  AudioBuffer output;
  std::string error;
  ASSERT_TRUE(renderBuffer(*plugin, input, GetParam(), output, error)) << error;
  ASSERT_EQ(output.numChannels(), 2u);
  ASSERT_EQ(output.frames(), input.frames());
  EXPECT_EQ(output.sampleRate, 48000.0);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < input.frames(); ++i)
      ASSERT_EQ(output.channels[c][i], input.channels[c][i] * 1.5f) << "channel " << c << " frame " << i;
  EXPECT_FALSE(plugin->isResumed()) << "render leaves the plug-in suspended";
}

// 1 and 7 do not divide the length; 777 is exactly one block; 4096 is
// longer than the whole input.
INSTANTIATE_TEST_SUITE_P(BlockSizes, RenderInBlocks, ::testing::Values(1, 7, 64, 777, 4096));

TEST(Render, FeedsAMonoInputToBothPluginInputs) {
  // Parameter 0.5 is unity gain, so both outputs must equal the single input channel exactly.
  auto plugin = gainPlugin(0.5f);
  ASSERT_NE(plugin, nullptr);
  const AudioBuffer input = ramps(1, 100);
  AudioBuffer output;
  std::string error;
  ASSERT_TRUE(renderBuffer(*plugin, input, 32, output, error)) << error;
  ASSERT_EQ(output.numChannels(), 2u);
  EXPECT_EQ(output.channels[0], input.channels[0]);
  EXPECT_EQ(output.channels[1], input.channels[0]);
}

TEST(Render, GivesEmptyOutputForEmptyInput) {
  auto plugin = gainPlugin(0.5f);
  ASSERT_NE(plugin, nullptr);
  AudioBuffer output;
  std::string error;
  // Having no frames to process counts as success, and the output still has its two channels.
  ASSERT_TRUE(renderBuffer(*plugin, AudioBuffer(2, 0, 44100.0), 64, output, error)) << error;
  EXPECT_EQ(output.numChannels(), 2u);
  EXPECT_EQ(output.frames(), 0u);
}

TEST(Render, RejectsBadBlockSizesAndClosedPlugins) {
  auto plugin = gainPlugin(0.5f);
  ASSERT_NE(plugin, nullptr);
  AudioBuffer output;
  std::string error;
  // Zero, a negative size and the first size above the limit.
  for (std::int32_t block : {0, -1, kMaxBlockSize + 1}) {
    // Cleared so that the message of an earlier round cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(renderBuffer(*plugin, ramps(2, 10), block, output, error)) << block;
    EXPECT_NE(error.find("block size"), std::string::npos) << error;
  }
  plugin->close();
  // A block size of 64 is valid, as is the input, which leaves the closed plug-in as the reason to
  // refuse.
  EXPECT_FALSE(renderBuffer(*plugin, ramps(2, 10), 64, output, error));
  EXPECT_NE(error.find("closed"), std::string::npos) << error;
}

}  // namespace
