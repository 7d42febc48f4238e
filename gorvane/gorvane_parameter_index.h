// Gorvane's host parameter indices (they are also the editor's tags).
#pragma once

namespace gorvane_param {

enum : int {
  kInput = 0,
  kChannel = 1,
  kDrive1 = 2,
  kMixPls = 3,
  kLow = 4,
  kMid = 5,
  kHigh = 6,
  kContour = 7,
  kPowerAmp = 8,
  kVolume = 9,
  kMonoStereo = 10,
  kLowHighQ = 11,
  kQtvBoost = 12,
  kPhase1 = 13,
  kPhase2 = 14,
  kVolume1 = 15,
  kVolume2 = 16,
  kPan1 = 17,
  kPan2 = 18,
  kLoad1 = 19,
  kLoad2 = 20,
  kFreqHp1 = 21,
  kFreqHp2 = 22,
  kFreqLp1 = 23,
  kFreqLp2 = 24,
  kBypass1 = 25,
  kBypass2 = 26,
  kLink = 27,
  kDelay1 = 28,
  kDelay2 = 29,
  kCabRefresh1 = 30,
  kCabRefresh2 = 31,
  kEditorOpen = 32,
  kCount = 33
};

}  // namespace gorvane_param
