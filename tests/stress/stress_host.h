// The stress host: drives one plug-in library of the family through its
// exported entry, as a DAW and a plug-in validator do. The library is
// named on the command line (--plugin=PATH); everything it needs beyond
// the binary interface comes from its profile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/audio_buffer.h"
#include "host/lib/plugin_instance.h"
#include "stress/plugin_profile.h"

namespace stress {

inline constexpr std::int32_t kMaxBlock = 4096;

// Set by main before the tests run.
struct Setup {
  std::string pluginPath;
  std::string scratchFolder;  // with its final '/'
  std::string impulseFile;    // a WAV in scratchFolder
};
Setup& setup();

// Loads and opens the plug-in at `rate` and `maxBlock`, gives it its own
// bank back with audible cabinets (the test impulse file in every Tumbra
// slot) and resumes it. Null (with a test failure) when the library does
// not load.
std::unique_ptr<PluginInstance> start(float rate, std::int32_t maxBlock = kMaxBlock);

const PluginProfile& profile();

// Writes testImpulse() as a WAV file; false when it cannot.
bool writeTestImpulse(const std::string& path);

// Stereo white noise, uniform in -0.5..0.5, the same for the same seed.
AudioBuffer noise(double rate, std::size_t frames, std::uint32_t seed);

// Processes `in` through the plug-in in blocks whose sizes follow
// `pattern` round and round; the output has the input's length.
AudioBuffer processInBlocks(PluginInstance& plugin, const AudioBuffer& in, const std::vector<std::int32_t>& pattern);

// Every parameter that cannot open a dialog set to `value`, or to values
// drawn from `seed` when value is negative.
void setAllParameters(PluginInstance& plugin, float value, std::uint32_t seed = 0);

struct OutputCheck {
  bool finite = true;
  float peak = 0.0f;
  std::size_t firstBad = 0;  // frame of the first non-finite sample
};
OutputCheck inspect(const AudioBuffer& out);

// Heap bytes the process holds right now, as its allocator counts them.
std::size_t allocatedBytes();
// Resident set size in bytes (for the record; allocators keep freed pages).
std::size_t residentBytes();

}  // namespace stress
