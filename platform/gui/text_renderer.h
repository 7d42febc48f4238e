// Text drawing with FreeType; faces of the font table resolved through
// fontconfig to the nearest installed face. UI thread only.
#pragma once

#include <string_view>

#include "platform/gui/gui_color.h"
#include "platform/gui/gui_geometry.h"
#include "platform/gui/pixel_buffer.h"

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

namespace text {

struct LineMetrics {
  int ascent = 0;   // pixels above the baseline
  int descent = 0;  // pixels below it (positive)
};

// Advance width of one line of text in the given table font, in pixels.
int lineWidth(int fontIndex, std::string_view line);
LineMetrics lineMetrics(int fontIndex);

// Draws one line inside box, vertically centred, aligned horizontally, cut
// to both box and clip. Returns false when no face could be loaded (nothing
// drawn).
bool drawLine(PixelBuffer& target, const CRect& clip, int fontIndex, CColor color, std::string_view line,
              const CRect& box, CHoriTxtAlign align);

// The file chosen for a table index (for diagnostics and tests); empty when
// none was found.
const char* resolvedFontFile(int fontIndex);

// Forgets every loaded face (after the font table changed).
void resetFaces();

}  // namespace text
