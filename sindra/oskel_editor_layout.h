// Where Sindra's editor puts its controls and which images they show, in
// the order the editor builds them. Rectangles are left, top, right,
// bottom in frame pixels. The artwork generator draws the background's
// captions from the same table.
#pragma once

#include "platform/gui/gui_geometry.h"

namespace oskel_layout {

inline constexpr int kWidth = 707;
inline constexpr int kHeight = 321;

// PNG resource ids.
enum Image { kChannelPng = 1, kModePng = 2, kOversamplingPng = 3, kStereoPng = 4, kKnobPng = 5 };
// The order open loads them in: the knobs' strip first, then the switches'.
inline constexpr int kImageLoadOrder[] = {kKnobPng, kOversamplingPng, kChannelPng, kModePng, kStereoPng};

inline constexpr int kKnobFrames = 101;
inline constexpr int kKnobSize = 52;
inline constexpr int kKnobTop = 226;

struct Knob {
  int tag;
  int left;
  const char* caption;  // painted into the background under the knob
};
inline constexpr Knob kKnobs[] = {
    {0, 50, "INPUT"},     {3, 241, "DRIVE"},    {4, 293, "LOW"},        {5, 345, "MID"},    {6, 397, "HIGH"},
    {7, 449, "PRESENCE"}, {8, 501, "POWER AMP"}, {12, 553, "RESONANCE"}, {9, 605, "VOLUME"},
};

inline constexpr CRect knobRect(const Knob& k) { return CRect(k.left, kKnobTop, k.left + kKnobSize, kKnobTop + kKnobSize); }

enum class SwitchKind { kVertical, kOnOff, kHorizontal };

struct Switch {
  SwitchKind kind;
  int tag;
  CRect rect;
  int image;
  int positions;    // images in the strip, one per position
  int imageHeight;  // of one image
};
inline constexpr Switch kSwitches[] = {
    {SwitchKind::kVertical, 1, CRect(112, 233, 144, 275), kChannelPng, 2, 42},
    {SwitchKind::kVertical, 2, CRect(199, 230, 231, 276), kModePng, 3, 46},
    {SwitchKind::kOnOff, 10, CRect(604, 21, 676, 26), kStereoPng, 2, 5},
    {SwitchKind::kHorizontal, 11, CRect(500, 21, 547, 26), kOversamplingPng, 3, 5},
};

}  // namespace oskel_layout
