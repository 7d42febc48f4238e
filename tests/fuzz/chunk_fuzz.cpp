// One plug-in library of the family, loaded through its exported entry as
// a host does, takes fuzzed program state: setChunk (preset or bank), then
// processing, every parameter's texts and getChunk. The library is the
// one this target was built for (FUZZ_PLUGIN_PATH).
//
// Input layout, every part optional (a short input ends it early):
//   byte 0      bit 0: bank (else preset); bits 1-3: host rate (kRates);
//               bits 4-7: program made current first (modulo 10)
//   bytes 1-2   little-endian length W, then W bytes: the WAV file that
//               every Tumbra slot names (none: the test impulse)
//   the rest    patches over the plug-in's own chunk, already given
//               audible cabinets: {u32 offset (modulo the chunk size),
//               u8 length, that many bytes}, repeated
//
// Besides the sanitizers' findings it stops on output that is not finite
// or exceeds what any setting of the family can produce, on value texts
// longer than a host's buffer, and on getChunk sizes that change.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/audio_file.h"
#include "host/lib/binary_file.h"
#include "host/lib/plugin_instance.h"
#include "stress/plugin_profile.h"

namespace {

constexpr float kRates[8] = {44100.0f, 48000.0f, 8000.0f, 22050.0f, 88200.0f, 96000.0f, 192000.0f, 1.0f};
constexpr std::int32_t kBlock = 512;
constexpr int kBlocks = 10;  // 5120 frames: a slowly rising instability shows within them
// Value texts and labels for the host are at most 8 characters.
constexpr std::size_t kParameterTextLimit = 8;

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

struct Context {
  std::string folder;  // with its final '/'
  std::string file = "fuzz.wav";
  std::vector<std::uint8_t> defaultImpulse;  // a valid WAV file's bytes
  PluginProfile profile;
  std::size_t presetSize = 0, bankSize = 0;
};

Context& context() {
  static Context c;
  return c;
}

std::unique_ptr<PluginInstance> load() {
  std::string error;
  auto p = PluginInstance::load(FUZZ_PLUGIN_PATH, error);
  if (!p) finding("cannot load " FUZZ_PLUGIN_PATH ": " + error);
  p->open();
  return p;
}

void writeImpulse(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  std::string error;
  if (!writeBinaryFile(context().folder + context().file, bytes, error)) finding(error);
}

// A cheap generator, so every input hears the same signal.
float nextInput(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) * 0x1p-24f - 0.5f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A dialog must never wait for a user.
  disableDesktopDialogs();
  Context& c = context();
  std::string pattern = (std::filesystem::temp_directory_path() / "chunk-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) finding("cannot make a scratch folder");
  c.folder = pattern + "/";
  std::string error;
  if (!writeWavFloat(c.folder + c.file, testImpulse(), error) ||
      !readBinaryFile(c.folder + c.file, c.defaultImpulse, error))
    finding(error);
  auto p = load();
  c.profile = profileFor(p->uniqueId());
  c.presetSize = p->getChunk(true).size();
  c.bankSize = p->getChunk(false).size();
  if (c.presetSize == 0 || c.bankSize != 10 * c.presetSize) finding("unexpected chunk sizes");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Context& c = context();
  const std::uint8_t* end = data + size;
  const std::uint8_t mode = size > 0 ? *data++ : 0;
  const bool bank = mode & 1;
  const float rate = kRates[(mode >> 1) & 7];
  const int program = (mode >> 4) % 10;

  std::size_t wavSize = 0;
  if (end - data >= 2) {
    wavSize = static_cast<std::size_t>(data[0] | (data[1] << 8));
    data += 2;
  }
  wavSize = std::min<std::size_t>(wavSize, static_cast<std::size_t>(end - data));
  if (wavSize > 0) writeImpulse(data, wavSize);
  else writeImpulse(c.defaultImpulse.data(), c.defaultImpulse.size());
  data += wavSize;

  auto p = load();
  p->setSampleRate(rate);
  p->setBlockSize(kBlock);
  p->setProgram(program);

  std::vector<std::uint8_t> chunk = p->getChunk(!bank);
  c.profile.giveImpulses(chunk, c.folder, c.file);
  while (end - data >= 5) {
    std::uint32_t offset;
    std::memcpy(&offset, data, 4);
    std::size_t length = std::min<std::size_t>(data[4], static_cast<std::size_t>(end - data - 5));
    data += 5;
    const std::size_t at = offset % chunk.size();
    length = std::min(length, chunk.size() - at);
    std::memcpy(chunk.data() + at, data, length);
    data += length;
  }
  if (!p->setChunk(chunk, !bank)) finding("a chunk of the right size was refused");

  p->resume();
  std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  float* inputs[2] = {inL.data(), inR.data()};
  float* outputs[2] = {outL.data(), outR.data()};
  std::uint32_t state = 1;
  for (int b = 0; b < kBlocks; ++b) {
    for (std::int32_t i = 0; i < kBlock; ++i) {
      inL[i] = nextInput(state);
      inR[i] = nextInput(state);
    }
    p->process(inputs, outputs, kBlock);
    for (std::int32_t i = 0; i < kBlock; ++i)
      for (float y : {outL[i], outR[i]})
        if (!std::isfinite(y) || std::fabs(y) >= kOutputBound)
          finding("output " + std::to_string(y) + " in block " + std::to_string(b) + " at rate " +
                  std::to_string(rate));
  }

  for (std::int32_t i = 0; i < p->numParameters(); ++i) {
    (void)p->getParameter(i);
    (void)p->parameterName(i);
    for (const std::string& text : {p->parameterDisplay(i), p->parameterLabel(i)})
      if (text.size() > kParameterTextLimit)
        finding("parameter " + std::to_string(i) + " text \"" + text + "\" is longer than the host's buffer");
  }
  for (std::int32_t i = 0; i < 10; ++i) (void)p->programName(i);
  if (p->getChunk(true).size() != c.presetSize || p->getChunk(false).size() != c.bankSize)
    finding("getChunk changed its size");
  return 0;
}
