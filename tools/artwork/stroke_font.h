// A small engraving font for captions painted into artwork: capitals,
// digits and a few signs drawn as anti-aliased strokes on a 4×6 grid.
#pragma once

#include <string_view>

#include "tools/artwork/canvas.h"

namespace art {

struct StrokeText {
  float height = 7;       // cap height in pixels
  float weight = 1.1f;    // stroke width in pixels
  float tracking = 0.35f; // extra space between letters, in cap heights
  Rgba color{0.85f, 0.85f, 0.8f, 1};
};

// Width in pixels of text set in style.
float strokeTextWidth(std::string_view text, const StrokeText& style);
// Draws text with its top left at x, y; unknown characters leave a gap.
void drawStrokeText(Canvas& canvas, float x, float y, std::string_view text, const StrokeText& style);
// The same, centred on cx.
void drawStrokeTextCentred(Canvas& canvas, float cx, float y, std::string_view text, const StrokeText& style);

}  // namespace art
