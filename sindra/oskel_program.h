// Sindra's program record. Its raw image is the chunk a host stores in its
// projects, so the layout is a file format: every offset is fixed.
#pragma once

#include <cstddef>

inline constexpr int kOskelNumParams = 13;
inline constexpr std::size_t kOskelNameField = 24;
// One knob set per channel (Orange, Red) and mode (Raw, Vintage, Modern).
inline constexpr int kOskelKnobSets = 6;
inline constexpr int kOskelKnobsPerSet = 9;

struct OskelProgram {
  char name[kOskelNameField];
  // The 13 parameter values in storage order (slots, see oskel_parameters.h).
  float param[kOskelNumParams];
  // Set 3 * channel + mode (mode 0 Raw, 1 Vintage, 2 Modern); within a set:
  // Input, Drive, Low, Mid, High, Volume, Power Amp, Presence, Resonance.
  float memory[kOskelKnobSets][kOskelKnobsPerSet];
};

static_assert(sizeof(OskelProgram) == 292, "the chunk format fixes the record size");
static_assert(offsetof(OskelProgram, param) == 24);
static_assert(offsetof(OskelProgram, memory) == 76);
static_assert(offsetof(OskelProgram, memory[1]) == 112);
static_assert(offsetof(OskelProgram, memory[5]) == 256);
