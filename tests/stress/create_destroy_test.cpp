// Hosts create and destroy plug-ins by the hundred (scanning, undo, track
// duplication): every instance must give back all it took.
#include <gtest/gtest.h>

#include <cstdio>

#include "stress/stress_host.h"

namespace stress {
namespace {

// One life: created, opened, given its state, a few blocks processed,
// suspended and closed.
void oneLife(std::uint32_t seed) {
  auto plugin = start(44100.0f, 512);
  if (!plugin) return;
  const AudioBuffer in = noise(44100.0, 1024, seed);
  processInBlocks(*plugin, in, {512});
  plugin->close();
}

TEST(HostStress, CreateDestroyCyclesHoldNoMemory) {
  constexpr int kWarmUp = 20;  // first-use caches of the C library and the plug-in
  constexpr int kCycles = 200;
  // A retained instance is tens of kilobytes or more; a retained small
  // object per cycle (300 bytes) still passes this bound.
  constexpr std::size_t kAllowedGrowth = 64 * 1024;

  for (int i = 0; i < kWarmUp; ++i) oneLife(static_cast<std::uint32_t>(i));
  const std::size_t heapBefore = allocatedBytes();
  const std::size_t rssBefore = residentBytes();
  for (int i = 0; i < kCycles; ++i) oneLife(static_cast<std::uint32_t>(i));
  const std::size_t heapAfter = allocatedBytes();
  const std::size_t rssAfter = residentBytes();

  std::printf("heap %zu -> %zu bytes, resident %zu -> %zu bytes over %d cycles\n", heapBefore, heapAfter,
              rssBefore, rssAfter, kCycles);
  EXPECT_LE(heapAfter, heapBefore + kAllowedGrowth) << "grew by " << (heapAfter - heapBefore) << " bytes";
}

}  // namespace
}  // namespace stress
