// Where Gorvane's editor puts its controls and which images they show, in
// the order the editor builds them. Rectangles are left, top, right,
// bottom in frame pixels. The artwork generator draws the background's
// captions from the same table.
#pragma once

#include "platform/gui/gui_color.h"
#include "platform/gui/gui_geometry.h"

namespace gorvane_layout {

// Constant tables tie each editor control to a parameter and to the picture that shows it. A
// control's tag is the index passed to setParameter, and its image id leads through imageSize to
// the sheet's size and frame count. Sheets stack their frames vertically, and a control's
// rectangle is as large as one frame, so image, table entry and artwork must change together.
inline constexpr int kWidth = 660;
inline constexpr int kHeight = 500;

// PNG resource ids (2 is in the library, unused).
enum Image {
  // The values are resource numbers, so they are written out and must not shift when an entry is
  // added.
  kKnobPng = 1,
  kSpareKnobPng = 2,
  kChannelPng = 3,
  kBoostPng = 4,
  kSwitchPng = 5,
  kMixKnobPng = 6,
  kPhasePng = 7,
  kLoadPng = 8,
  kBypassPng = 9,
  kDelayKnobPng = 10,
  kHighPassKnobPng = 11,
  kLowPassKnobPng = 12,
  kPanKnobPng = 13,
  kVolumeKnobPng = 14,
};

struct ImageSize {
  int id, width, height;
  // Height divided by this gives one frame's height: 2835 / 63 = 45 for a knob, 80 / 2 = 40 for
  // the bypass button.
  int images;  // knob frames, or 2 for buttons
};
inline constexpr ImageSize kImages[] = {
    {kKnobPng, 45, 2835, 63},        {kSpareKnobPng, 45, 2835, 63}, {kChannelPng, 50, 52, 2},
    {kBoostPng, 8, 16, 2},           {kSwitchPng, 50, 52, 2},       {kMixKnobPng, 45, 2835, 63},
    {kPhasePng, 24, 70, 2},          {kLoadPng, 53, 80, 2},         {kBypassPng, 27, 80, 2},
    {kDelayKnobPng, 45, 1845, 41},   {kHighPassKnobPng, 45, 1800, 40}, {kLowPassKnobPng, 45, 1845, 41},
    {kPanKnobPng, 45, 3645, 81},     {kVolumeKnobPng, 45, 1845, 41},
};

// Searches by id because ids start at 1 and positions at 0. The reference points into the static
// table, so it stays valid: imageSize(9) gives 27 by 80 with 2 frames.
inline constexpr const ImageSize& imageSize(int id) {
  for (const ImageSize& s : kImages)
    if (s.id == id) return s;
  // An unknown id gets the first entry, so that entry's position decides the fallback.
  return kImages[0];
}

// kLoad marks tags 19 and 20, which start an action and store no value.
enum class Kind { kKnob, kOnOff, kLoad };

struct Control {
  int tag;
  Kind kind;
  CRect rect;
  int image;
  const char* caption;  // painted into the background; null: none
};

// Entries are not in tag order (position 2 holds tag 12), so look a control up by tag. Some
// rectangles overlap, such as HIGH Q down to 53 and STEREO from 44, so reordering can change which
// one is drawn on top.
inline constexpr Control kControls[] = {
    {0, Kind::kKnob, CRect(62, 100, 107, 145), kKnobPng, "INPUT"},
    {1, Kind::kOnOff, CRect(100, 113, 150, 139), kChannelPng, nullptr},
    {12, Kind::kOnOff, CRect(158, 121, 166, 129), kBoostPng, "BOOST"},
    {2, Kind::kKnob, CRect(185, 100, 230, 145), kKnobPng, "DRIVE"},
    {3, Kind::kKnob, CRect(237, 100, 282, 145), kMixKnobPng, "MIX PLS"},
    {7, Kind::kKnob, CRect(300, 100, 345, 145), kKnobPng, "CONTOUR"},
    {4, Kind::kKnob, CRect(351, 100, 396, 145), kKnobPng, "LOW"},
    {5, Kind::kKnob, CRect(400, 100, 445, 145), kKnobPng, "MID"},
    {6, Kind::kKnob, CRect(449, 100, 494, 145), kKnobPng, "HIGH"},
    {8, Kind::kKnob, CRect(499, 100, 544, 145), kKnobPng, "POWER"},
    {9, Kind::kKnob, CRect(549, 100, 594, 145), kKnobPng, "VOLUME"},
    {11, Kind::kOnOff, CRect(519, 27, 569, 53), kSwitchPng, "HIGH Q"},
    {10, Kind::kOnOff, CRect(519, 44, 569, 70), kSwitchPng, "STEREO"},
    {25, Kind::kOnOff, CRect(38, 190, 65, 230), kBypassPng, nullptr},
    {26, Kind::kOnOff, CRect(600, 190, 627, 230), kBypassPng, nullptr},
    {19, Kind::kLoad, CRect(58, 194, 111, 234), kLoadPng, nullptr},
    {20, Kind::kLoad, CRect(388, 194, 441, 234), kLoadPng, nullptr},
    {13, Kind::kOnOff, CRect(271, 193, 295, 228), kPhasePng, nullptr},
    {14, Kind::kOnOff, CRect(369, 193, 393, 228), kPhasePng, nullptr},
    {15, Kind::kKnob, CRect(260, 230, 305, 275), kVolumeKnobPng, "VOLUME"},
    {16, Kind::kKnob, CRect(590, 230, 635, 275), kVolumeKnobPng, "VOLUME"},
    {17, Kind::kKnob, CRect(202, 230, 247, 275), kPanKnobPng, "PAN"},
    {21, Kind::kKnob, CRect(86, 230, 131, 275), kHighPassKnobPng, "HI-PASS"},
    {23, Kind::kKnob, CRect(144, 230, 189, 275), kLowPassKnobPng, "LO-PASS"},
    {18, Kind::kKnob, CRect(532, 230, 577, 275), kPanKnobPng, "PAN"},
    {22, Kind::kKnob, CRect(416, 230, 461, 275), kHighPassKnobPng, "HI-PASS"},
    {24, Kind::kKnob, CRect(474, 230, 519, 275), kLowPassKnobPng, "LO-PASS"},
    {27, Kind::kOnOff, CRect(519, 9, 569, 35), kSwitchPng, "LINK"},
    {28, Kind::kKnob, CRect(28, 230, 73, 275), kDelayKnobPng, "DELAY"},
    {29, Kind::kKnob, CRect(358, 230, 403, 275), kDelayKnobPng, "DELAY"},
};

// The cabinets' name labels, cabinet 1 then 2.
inline constexpr CRect kCabLabels[] = {CRect(105, 201, 265, 219), CRect(435, 201, 595, 219)};
inline constexpr int kCabLabelFont = 5;
inline constexpr CColor kCabLabelColor{240, 214, 156, 255};

}  // namespace gorvane_layout
