// Pictures of the usual controls, for every editor's set: knob filmstrips,
// two-state buttons, push buttons, panels and text boxes.
#pragma once

#include "tools/artwork/canvas.h"

namespace art {

struct KnobStyle {
  Rgba body{0.18f, 0.18f, 0.2f, 1};
  Rgba pointer{0.95f, 0.93f, 0.85f, 1};
  Rgba scale{0.75f, 0.6f, 0.3f, 1};
};

// frames images of size×size stacked from top to bottom; image i points at
// i/(frames−1) of a 270-degree sweep from the lower left.
Canvas knobStrip(int size, int frames, const KnobStyle& style = {});

// A dial as the amps and the rack draw theirs: a dotted value arc, a drop
// shadow, a cap (with a ring where ringWidth > 0), ribs on the skirt and a
// pointer that turn with the value, an inner cap. Lengths in pixels; the
// insets are taken from the cap's radius.
struct DialStyle {
  int size, frames;
  float radius;
  int arcDots;
  float arcRadius, litDot, unlitDot;
  Rgba lit, unlit;
  float litSlack;  // a dot at the value's own place counts as lit within it
  float shadowDx, shadowDy, shadowGrow;
  Rgba shadow, cap;
  float ringWidth;
  Rgba ring;
  int ribs;
  float ribInnerInset, ribOuterInset, ribWidth;
  Rgba rib;
  float innerCapInset;
  Rgba innerCap;
  float pointerFrom, pointerInset, pointerWidth;
  Rgba pointer;
};

// frames images of size×size stacked from top to bottom; image i shows
// i/(frames−1) of a 270-degree sweep from the lower left, its arc lit up to
// there.
Canvas dialStrip(const DialStyle& style);

// Off above on, each width×height.
Canvas toggleStrip(int width, int height, const Rgba& off, const Rgba& on);

// One image of a push button.
Canvas pushButton(int width, int height, const Rgba& face);

// A plate of width×height at top: a frame of 1 pixel, a vertical gradient
// from upper to lower inside.
void framedPlate(Canvas& c, float top, int width, int height, const Rgba& frame, const Rgba& upper,
                 const Rgba& lower);

// A small screw head (radius 4) at (cx, cy): its shadow, the head in
// `head`, a slanted slot.
void smallScrew(Canvas& c, float cx, float cy, const Rgba& head);

// A brushed panel with a frame, for backgrounds.
Canvas panel(int width, int height, const Rgba& base);

// A dark box with a thin light edge, for text.
Canvas textBox(int width, int height);

}  // namespace art
