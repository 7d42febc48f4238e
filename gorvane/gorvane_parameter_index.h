// Gorvane's host parameter indices (they are also the editor's tags).
#pragma once

namespace gorvane_param {

// Numbers the parameters that setParameter, programField and the editor's table share. The two
// cabinets' versions of a setting are neighbours, because code adds the cabinet number 0 or 1 to
// the first index, or subtracts the first index to get it back.
inline constexpr int kInput = 0;
inline constexpr int kChannel = 1;
inline constexpr int kDrive1 = 2;
inline constexpr int kMixPls = 3;
inline constexpr int kLow = 4;
inline constexpr int kMid = 5;
inline constexpr int kHigh = 6;
inline constexpr int kContour = 7;
inline constexpr int kPowerAmp = 8;
inline constexpr int kVolume = 9;
inline constexpr int kMonoStereo = 10;
inline constexpr int kLowHighQ = 11;
inline constexpr int kQtvBoost = 12;
inline constexpr int kPhase1 = 13;
inline constexpr int kPhase2 = 14;
inline constexpr int kVolume1 = 15;
inline constexpr int kVolume2 = 16;
inline constexpr int kPan1 = 17;
inline constexpr int kPan2 = 18;
// The two load actions have no field in the program record, so programField returns null for them.
inline constexpr int kLoad1 = 19;
inline constexpr int kLoad2 = 20;
inline constexpr int kFreqHp1 = 21;
inline constexpr int kFreqHp2 = 22;
inline constexpr int kFreqLp1 = 23;
inline constexpr int kFreqLp2 = 24;
inline constexpr int kBypass1 = 25;
inline constexpr int kBypass2 = 26;
inline constexpr int kLink = 27;
inline constexpr int kDelay1 = 28;
inline constexpr int kDelay2 = 29;
inline constexpr int kCabRefresh1 = 30;
inline constexpr int kCabRefresh2 = 31;
inline constexpr int kEditorOpen = 32;
// One past the highest index, 32.
inline constexpr int kCount = 33;

}  // namespace gorvane_param
