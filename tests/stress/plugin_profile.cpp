#include "stress/plugin_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int32_t fourChar(const char (&c)[5]) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(c[0]) << 24) | (static_cast<std::uint32_t>(c[1]) << 16) |
                                   (static_cast<std::uint32_t>(c[2]) << 8) | static_cast<std::uint32_t>(c[3]));
}

// Tumbra's program record: six folders of 1024 bytes from offset 25, six
// file names of 64 bytes from 6169, six "Bypass cab" floats from 6700.
constexpr std::size_t kTumbraRecord = 6820;
constexpr std::size_t kTumbraFolders = 25;
constexpr std::size_t kTumbraFolderField = 1024;
constexpr std::size_t kTumbraNames = 6169;
constexpr std::size_t kTumbraNameField = 64;
constexpr std::size_t kTumbraBypass = 6700;
constexpr int kTumbraSlots = 6;

// Gorvane's program record: two cabinet names of 64 bytes from offset 25,
// the impulses' rate (float) at 2204, their lengths (ints) at 2208, and two
// fields of 4096 doubles for the impulses from 2216.
constexpr std::size_t kGorvaneRecord = 133584;
constexpr std::size_t kGorvaneNames = 25;
constexpr std::size_t kGorvaneNameField = 64;
constexpr std::size_t kGorvaneRate = 2204;
constexpr std::size_t kGorvaneLengths = 2208;
constexpr std::size_t kGorvaneImpulses = 2216;
constexpr std::size_t kGorvaneImpulseField = 4096 * sizeof(double);
// A rate no host uses, so every program change resamples the impulse and
// prepares its transformed impulse itself.
constexpr float kGorvaneImpulseRate = 11025.0f;
constexpr std::int32_t kGorvaneImpulseLength = 200;

// The profiles' amp test tones are 1e-10; the amps' small-signal gain at
// full drive stays below 1e5.
constexpr float kAmpToneTolerance = 1e-4f;

void putText(std::uint8_t* field, std::size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

template <typename T>
void put(std::uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

void tumbraFiles(std::uint8_t* r, const std::string& folder, const std::string& file) {
  for (int k = 0; k < kTumbraSlots; ++k) {
    putText(r + kTumbraFolders + k * kTumbraFolderField, kTumbraFolderField, folder);
    putText(r + kTumbraNames + k * kTumbraNameField, kTumbraNameField, file);
    put(r + kTumbraBypass + 4 * k, 1.0f);
  }
}

void gorvaneImpulses(std::uint8_t* r) {
  put(r + kGorvaneRate, kGorvaneImpulseRate);
  for (int cab = 0; cab < 2; ++cab) {
    putText(r + kGorvaneNames + cab * kGorvaneNameField, kGorvaneNameField, "Stress");
    put(r + kGorvaneLengths + 4 * cab, kGorvaneImpulseLength);
    std::uint8_t* h = r + kGorvaneImpulses + cab * kGorvaneImpulseField;
    for (int n = 0; n < kGorvaneImpulseLength; ++n)
      put(h + n * sizeof(double), std::exp(-0.03 * n) * (n % 3 ? -0.4 : 1.0));
  }
}

}  // namespace

AudioBuffer testImpulse() {
  AudioBuffer ir(1, 400, 44100.0);
  for (std::size_t n = 0; n < ir.frames(); ++n)
    ir.channels[0][n] = static_cast<float>(std::exp(-0.01 * static_cast<double>(n)) * (n % 2 ? -0.5 : 1.0));
  return ir;
}

bool PluginProfile::opensDialog(std::int32_t index) const {
  return std::find(dialogParameters.begin(), dialogParameters.end(), index) != dialogParameters.end();
}

void PluginProfile::giveImpulses(std::vector<std::uint8_t>& bank, const std::string& folder,
                                 const std::string& file) const {
  const std::size_t record = family == "Tumbra" ? kTumbraRecord : family == "Gorvane" ? kGorvaneRecord : 0;
  if (record == 0) return;
  for (std::size_t at = 0; at + record <= bank.size(); at += record) {
    if (family == "Tumbra") tumbraFiles(bank.data() + at, folder, file);
    else gorvaneImpulses(bank.data() + at);
  }
}

PluginProfile profileFor(std::int32_t uniqueId) {
  if (uniqueId == fourChar("QWX2")) return {"Tumbra", {18, 19, 20, 21, 22, 23}, 0.0f};
  if (uniqueId == fourChar("RZKM")) return {"Gorvane", {19, 20}, kAmpToneTolerance};
  if (uniqueId == fourChar("JWPU")) return {"Sindra", {}, kAmpToneTolerance};
  return {"unknown", {}, 0.0f};
}

void disableDesktopDialogs() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("PATH", "", 1);
}
