// Tumbra's program record. Its raw image is the chunk a host stores in its
// projects, so the layout is a file format: every offset is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kTumbraSlots = 6;
inline constexpr std::size_t kTumbraNameField = 25;
inline constexpr std::size_t kTumbraFolderField = 1024;
inline constexpr std::size_t kTumbraFileField = 64;

struct TumbraProgram {
  char name[kTumbraNameField];
  char folder[kTumbraSlots][kTumbraFolderField];  // keeps its final separator
  char fileName[kTumbraSlots][kTumbraFileField];
  std::uint8_t reserved[3];
  std::int32_t menuIndex[kTumbraSlots];  // -1: not in the folder's listing
  float phase[kTumbraSlots];
  float volume[kTumbraSlots];
  float pan[kTumbraSlots];
  float freqHighPass[kTumbraSlots];
  float freqLowPass[kTumbraSlots];
  float bypass[kTumbraSlots];  // slot enabled at >= 0.5
  float delay[kTumbraSlots];
  float channel[kTumbraSlots];
  float solo[kTumbraSlots];
  float output;
  float latency;
  float onOff;
  float link[3];
};

static_assert(sizeof(TumbraProgram) == 6820, "the chunk format fixes the record size");
static_assert(offsetof(TumbraProgram, folder) == 25);
static_assert(offsetof(TumbraProgram, fileName) == 6169);
static_assert(offsetof(TumbraProgram, reserved) == 6553);
static_assert(offsetof(TumbraProgram, menuIndex) == 6556);
static_assert(offsetof(TumbraProgram, phase) == 6580);
static_assert(offsetof(TumbraProgram, solo) == 6772);
static_assert(offsetof(TumbraProgram, output) == 6796);
static_assert(offsetof(TumbraProgram, link) == 6808);
