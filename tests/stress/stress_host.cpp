/*
 * Takes a plug-in through a host's steps for the stress tests: load, configure, feed audio in
 * blocks, measure what comes out. setup() holds the paths main fills in; profile() and start()
 * read them, so neither may run earlier. A test takes an instance from start(), moves its settings
 * with setAllParameters, sends noise through processInBlocks and may hand the result to inspect.
 * Seeds fix both the noise and the drawn settings, so a failing case can be repeated.
 */
#include "stress/stress_host.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "host/lib/audio_file.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STRESS_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define STRESS_SANITIZER_HEAP 1
#endif
#endif
#ifdef STRESS_SANITIZER_HEAP
// The sanitizers' allocators count what is held (freed blocks waiting in a
// quarantine are not); g++ ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace stress {

Setup& setup() {
  static Setup s;
  return s;
}

const PluginProfile& profile() {
  // Loads the library once just to read its identifier and keeps the answer for the whole process;
  // a failed load is kept too, as the profile of identifier 0.
  static const PluginProfile p = [] {
    std::string error;
    auto plugin = PluginInstance::load(setup().pluginPath, error);
    return plugin ? profileFor(plugin->uniqueId()) : profileFor(0);
  }();
  return p;
}

bool writeTestImpulse(const std::string& path) {
  std::string error;
  return writeWavFloat(path, testImpulse(), error);
}

std::unique_ptr<PluginInstance> start(float rate, std::int32_t maxBlock) {
  std::string error;
  auto plugin = PluginInstance::load(setup().pluginPath, error);
  EXPECT_TRUE(plugin) << error;
  // EXPECT_TRUE records the failure but does not return, so null has to leave here before the
  // first use.
  if (!plugin) return plugin;
  plugin->open();
  plugin->setSampleRate(rate);
  plugin->setBlockSize(maxBlock);
  std::vector<std::uint8_t> bank = plugin->getChunk(false);
  profile().giveImpulses(bank, setup().scratchFolder, setup().impulseFile);
  EXPECT_TRUE(plugin->setChunk(bank, false));
  plugin->resume();
  return plugin;
}

AudioBuffer noise(double rate, std::size_t frames, std::uint32_t seed) {
  AudioBuffer b(2, frames, rate);
  std::mt19937 gen(seed);
  for (auto& channel : b.channels)
    for (float& x : channel) x = static_cast<float>(static_cast<double>(gen() >> 8) * 0x1p-24 - 0.5);
  return b;
}

AudioBuffer processInBlocks(PluginInstance& plugin, const AudioBuffer& in, const std::vector<std::int32_t>& pattern) {
  AudioBuffer out(2, in.frames(), in.sampleRate);
  std::vector<float> inL(kMaxBlock), inR(kMaxBlock), outL(kMaxBlock), outR(kMaxBlock);
  float* inputs[2] = {inL.data(), inR.data()};
  float* outputs[2] = {outL.data(), outR.data()};
  std::size_t at = 0;
  for (std::size_t p = 0; at < in.frames(); p = (p + 1) % pattern.size()) {
    // The last block is cut to what is left: 2000 frames with pattern {256, 1000} run as 256,
    // 1000, 256, 488. Sizes must lie in 1 to kMaxBlock, the length of the scratch buffers.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(pattern[p]), in.frames() - at);
    std::copy_n(in.channels[0].begin() + static_cast<std::ptrdiff_t>(at), n, inL.begin());
    std::copy_n(in.channels[1].begin() + static_cast<std::ptrdiff_t>(at), n, inR.begin());
    EXPECT_TRUE(plugin.process(inputs, outputs, static_cast<std::int32_t>(n)));
    std::copy_n(outL.begin(), n, out.channels[0].begin() + static_cast<std::ptrdiff_t>(at));
    std::copy_n(outR.begin(), n, out.channels[1].begin() + static_cast<std::ptrdiff_t>(at));
    at += n;
  }
  return out;
}

void setAllParameters(PluginInstance& plugin, float value, std::uint32_t seed) {
  std::mt19937 gen(seed);
  for (std::int32_t i = 0; i < plugin.numParameters(); ++i) {
    // Drawn before the dialog check, so a skipped parameter does not shift the values of those
    // after it.
    const float v = value >= 0.0f ? value : static_cast<float>(gen() >> 8) * 0x1p-24f;
    if (!profile().opensDialog(i)) plugin.setParameter(i, v);
  }
}

OutputCheck inspect(const AudioBuffer& out) {
  OutputCheck c;
  for (const auto& channel : out.channels)
    for (std::size_t i = 0; i < channel.size(); ++i) {
      if (!std::isfinite(channel[i])) {
        // The channels are scanned one after the other: bad samples at frame 900 on the left and
        // 120 on the right give 120.
        if (c.finite || i < c.firstBad) c.firstBad = i;
        c.finite = false;
      } else {
        c.peak = std::max(c.peak, std::fabs(channel[i]));
      }
    }
  return c;
}

std::size_t allocatedBytes() {
#ifdef STRESS_SANITIZER_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  // Large blocks that malloc maps directly are counted only in hblkhd, so both fields are needed.
  return m.uordblks + m.hblkhd;
#endif
}

std::size_t residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace stress
