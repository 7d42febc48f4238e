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

// Off above on, each width×height.
Canvas toggleStrip(int width, int height, const Rgba& off, const Rgba& on);

// One image of a push button.
Canvas pushButton(int width, int height, const Rgba& face);

// A brushed panel with a frame, for backgrounds.
Canvas panel(int width, int height, const Rgba& base);

// A dark box with a thin light edge, for text.
Canvas textBox(int width, int height);

}  // namespace art
