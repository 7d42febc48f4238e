// A host's threads at once: its audio thread processes (and restarts the
// engine at another rate now and then), an automation thread moves every
// parameter and reads the texts a host shows, and a third thread changes
// programs and saves and restores the state. Nothing may crash, race
// (CI runs this under ThreadSanitizer), or leave the output unbounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "stress/stress_host.h"

namespace stress {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDuration = std::chrono::milliseconds(1500);
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr long kMinBlocks = 20, kMinSweeps = 3, kMinRoundTrips = 3;
constexpr float kRates[] = {44100.0f, 96000.0f, 22050.0f, 48000.0f, 8000.0f, 192000.0f};

TEST(HostStressThreaded, AutomationProgramsAndChunksWhileProcessing) {
  auto plugin = start(44100.0f);
  if (!plugin) return;
  PluginInstance& p = *plugin;
  const std::size_t presetSize = p.getChunk(true).size();
  const std::size_t bankSize = p.getChunk(false).size();
  ASSERT_GT(presetSize, 0u);

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0}, sweeps{0}, roundTrips{0}, badChunks{0}, badBlocks{0};
  struct {
    float rate;
    bool finite;
    float peak;
  } firstBad{};  // written by the audio thread only, read after it ends

  std::thread audio([&] {
    const AudioBuffer in = noise(44100.0, kMaxBlock, 4);
    std::mt19937 gen(1);
    std::size_t rate = 0;
    while (!stop.load()) {
      const AudioBuffer out = processInBlocks(p, in, {static_cast<std::int32_t>(1 + gen() % 700)});
      const OutputCheck c = inspect(out);
      if ((!c.finite || c.peak >= kOutputBound) && badBlocks.fetch_add(1) == 0)
        firstBad = {kRates[rate % std::size(kRates)], c.finite, c.peak};
      if (blocks.fetch_add(1) % 16 == 15) {
        p.suspend();
        p.setSampleRate(kRates[++rate % std::size(kRates)]);
        p.resume();
      }
    }
  });

  std::thread automation([&] {
    std::mt19937 gen(2);
    while (!stop.load()) {
      for (std::int32_t i = 0; i < p.numParameters(); ++i) {
        if (profile().opensDialog(i)) continue;
        p.setParameter(i, static_cast<float>(gen() >> 8) * 0x1p-24f);
        (void)p.getParameter(i);
        (void)p.parameterDisplay(i);
        (void)p.parameterLabel(i);
      }
      sweeps.fetch_add(1);
    }
  });

  std::thread programs([&] {
    std::mt19937 gen(3);
    while (!stop.load()) {
      p.setProgram(static_cast<std::int32_t>(gen() % 10));
      const bool preset = gen() % 2 == 0;
      const std::vector<std::uint8_t> chunk = p.getChunk(preset);
      if (chunk.size() != (preset ? presetSize : bankSize) || !p.setChunk(chunk, preset)) badChunks.fetch_add(1);
      (void)p.programName(static_cast<std::int32_t>(gen() % 10));
      roundTrips.fetch_add(1);
      // A host saves and switches programs now and then, not in a tight
      // loop that would keep every other thread out of the plug-in.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });

  // Each thread gets some work done even on a slow, instrumented build; a
  // thread that gets none within the deadline is kept out by the others.
  const auto begin = Clock::now();
  auto enough = [&] { return blocks.load() >= kMinBlocks && sweeps.load() >= kMinSweeps && roundTrips.load() >= kMinRoundTrips; };
  while (Clock::now() < begin + kDeadline && (Clock::now() < begin + kDuration || !enough()))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop.store(true);
  audio.join();
  automation.join();
  programs.join();

  std::printf("%ld blocks, %ld automation sweeps, %ld program changes with chunk round trips\n", blocks.load(),
              sweeps.load(), roundTrips.load());
  EXPECT_TRUE(enough()) << "a thread was kept waiting for " << kDeadline.count() << " s";
  EXPECT_EQ(badBlocks.load(), 0) << "blocks with non-finite or unbounded output, the first at rate "
                                 << firstBad.rate << (firstBad.finite ? " with peak " : " non-finite, finite peak ")
                                 << firstBad.peak;
  EXPECT_EQ(badChunks.load(), 0) << "chunks of the wrong size or refused";
}

}  // namespace
}  // namespace stress
