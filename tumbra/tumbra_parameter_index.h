// Tumbra's parameter indices: the host's parameter numbers and the tags of
// the editor controls. Groups of six run slot 1..6.
#pragma once

#include "platform/vst2/vst_abi.h"

namespace tumbra_param {

inline constexpr VstInt32 kPhase = 0;
inline constexpr VstInt32 kVolume = 6;
inline constexpr VstInt32 kPan = 12;
inline constexpr VstInt32 kLoad = 18;  // action
inline constexpr VstInt32 kHighPass = 24;
inline constexpr VstInt32 kLowPass = 30;
inline constexpr VstInt32 kBypass = 36;  // the slot's on switch
inline constexpr VstInt32 kDelay = 42;
inline constexpr VstInt32 kOutput = 48;
inline constexpr VstInt32 kOnOff = 49;
inline constexpr VstInt32 kFileMenu = 50;  // action; the menu sends its entry index
inline constexpr VstInt32 kPrevious = 56;  // action
inline constexpr VstInt32 kNext = 62;      // action
inline constexpr VstInt32 kChannel = 68;
inline constexpr VstInt32 kSolo = 74;
inline constexpr VstInt32 kLatency = 80;
inline constexpr VstInt32 kLink = 81;  // pairs 1&2, 3&4, 5&6
inline constexpr VstInt32 kCount = 84;

// Private commands from the effect to its editor, above the host's range.
inline constexpr VstInt32 kSyncCabMenu = 7777;      // value: slot 1..6
inline constexpr VstInt32 kResetCabMenu = 8888;     // value: slot 1..6
inline constexpr VstInt32 kSyncAllCabMenus = 9999;  // value: 0

// The group of six an index belongs to starts at first.
constexpr bool inGroup(VstInt32 index, VstInt32 first) { return index >= first && index < first + 6; }

}  // namespace tumbra_param
