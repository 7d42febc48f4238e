// Where Tumbra's editor puts its controls and which images they show.
// Rectangles are left, top, width, height in frame pixels. Slot k (1..6)
// lies in column (k - 1) % 2 and row (k - 1) / 2; every position of a slot
// strip is relative to the slot's origin.
#pragma once

#include "platform/gui/gui_geometry.h"

namespace tumbra_layout {

inline constexpr int kWidth = 850;
inline constexpr int kHeight = 520;

// Column origins X and row origins Y.
inline constexpr int kColumnX[2] = {63, 500};
inline constexpr int kRowY[3] = {124, 247, 370};
inline constexpr int kBypassX[2] = {360, 435};  // the on switches face each other across the links

// PNG resource ids.
enum Image {
  kLoadPng = 1,
  kPreviousPng = 2,
  kNextPng = 3,
  kKnobPng = 4,
  kChannelPng = 5,
  kOnOffPng = 6,
  kBypassLeftPng = 7,
  kPhaseLeftPng = 8,
  kBypassRightPng = 9,
  kPhaseRightPng = 10,
  kLink1Png = 11,  // 12 and 13 for the other pairs
  kPathRightPng = 14,
  kMenuPng = 15,
  kValueLabelPng = 16,
  kPathLeftPng = 20,
  kSoloPng = 22,
};
inline constexpr int kImageIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 22};

inline constexpr int kKnobFrames = 201;
inline constexpr int kKnobSize = 40;
inline constexpr int kKickSize = 17;  // also the pressed image's offset

struct Offset {
  int dx, dy, w, h;
};

// Strip members relative to X, Y (left column where the columns differ).
inline constexpr Offset kLoad{0, 0, 17, 17};
inline constexpr Offset kSolo{0, 19, 17, 17};
inline constexpr Offset kPrevious{18, 19, 17, 17};
inline constexpr Offset kNext{272, 19, 17, 17};
inline constexpr Offset kPath{20, 0, 267, 17};
inline constexpr Offset kMenu{38, 19, 232, 17};
inline constexpr int kBypassDy = -9;
inline constexpr Offset kBypassSize{0, 0, 58, 43};
inline constexpr Offset kChannel{5, 40, 27, 27};
inline constexpr Offset kPhaseLeft{48, 43, 22, 35};
inline constexpr Offset kPhaseRight{46, 43, 22, 35};
inline constexpr Offset kDelay{76, 34, 40, 40};
inline constexpr Offset kHighPass{118, 34, 40, 40};
inline constexpr Offset kLowPass{161, 34, 40, 40};
inline constexpr Offset kPan{203, 34, 40, 40};
inline constexpr Offset kVolume{246, 34, 40, 40};
inline constexpr int kValueLabelDy = 72;
inline constexpr int kValueLabelW = 45;
inline constexpr int kValueLabelH = 15;
// Value labels' dx: channel, phase, delay, high-pass, low-pass, pan, volume.
inline constexpr int kValueLabelDx[7] = {-4, 33, 76, 118, 161, 201, 245};

// Global controls.
inline constexpr CRect kOnOff = CRect::fromSize(743, 26, 24, 32);
inline constexpr CRect kOnOffLabel = CRect::fromSize(731, 61, 45, 15);
inline constexpr CRect kOutput = CRect::fromSize(686, 21, 40, 40);
inline constexpr CRect kOutputLabel = CRect::fromSize(684, 61, 45, 15);
inline constexpr CRect kLatency = CRect::fromSize(639, 27, 30, 25);
inline constexpr CRect kLatencyLabel = CRect::fromSize(633, 61, 45, 15);
inline constexpr int kLinkX = 401;
inline constexpr int kLinkY = 149;  // pair p (0..2) at kLinkY + kRowStep * p
inline constexpr int kRowStep = 123;
inline constexpr int kLinkW = 57;
inline constexpr int kLinkH = 49;

inline constexpr const char* kLatencyEntries[] = {"64", "128", "256", "512"};

inline constexpr int slotX(int k) { return kColumnX[(k - 1) % 2]; }
inline constexpr int slotY(int k) { return kRowY[(k - 1) / 2]; }
inline constexpr bool leftColumn(int k) { return (k - 1) % 2 == 0; }
inline constexpr CRect place(int k, const Offset& o) { return CRect::fromSize(slotX(k) + o.dx, slotY(k) + o.dy, o.w, o.h); }

}  // namespace tumbra_layout
