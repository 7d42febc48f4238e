// Sindra's host parameters: indices, their storage slots and the knob sets.
#pragma once

#include "sindra/oskel_program.h"

namespace oskel_param {

// Host indices (= editor tags).
enum : int {
  kInput = 0,
  kChannel = 1,  // "Orange/Red"
  kMode = 2,     // "Vintage/Raw/Modern"
  kDrive = 3,
  kLow = 4,
  kMid = 5,
  kHigh = 6,
  kPresence = 7,
  kPowerAmp = 8,
  kVolume = 9,
  kStereo = 10,        // "Mono/Stereo"
  kOversampling = 11,  // "2x/4x/8x"
  kResonance = 12,
  kCount = 13
};

// Position of each index's value in paramValues and in the record.
inline constexpr int kSlot[kCount] = {0, 1, 11, 2, 3, 4, 5, 9, 8, 6, 7, 10, 12};

// Position of each index inside a knob set; -1 for the switches.
inline constexpr int kKnobPosition[kCount] = {0, -1, -1, 1, 2, 3, 4, 7, 6, 5, -1, -1, 8};

// The order in which a mode change recalls its knob set.
inline constexpr int kRecallOrder[kOskelKnobsPerSet] = {kInput, kDrive, kLow, kMid, kHigh,
                                                        kPowerAmp, kVolume, kPresence, kResonance};

// The order in which a program change applies its record.
inline constexpr int kProgramOrder[kCount] = {kChannel, kStereo, kOversampling, kMode, kInput,
                                              kDrive, kLow, kMid, kHigh, kPowerAmp, kVolume,
                                              kPresence, kResonance};

}  // namespace oskel_param

// Channel and mode values of the running effect.
inline constexpr int kOskelOrange = 0, kOskelRed = 1;
inline constexpr int kOskelRaw = 0, kOskelVintage = 1, kOskelModern = 2;
