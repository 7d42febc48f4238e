/*
 * Draws text as straight strokes, without any font file. Each character maps to a string of grid
 * points, which drawStrokeText scales to the wanted height and joins with canvas lines. The
 * spacing comes from one advance shared by drawing and measuring, so centred text depends on both
 * using the same value.
 */
#include "tools/artwork/stroke_font.h"

#include <cctype>

namespace art {

namespace {

// Strokes as point lists "xy xy ..." on the 4×6 grid, strokes split by '|'.
const char* glyph(char c) {
  // Lower case draws as upper case. The cast matters because toupper is undefined for negative
  // char values.
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'A': return "06 20 46|14 34";
    case 'B': return "00 06 36 45 44 33 03|33 42 41 30 00";
    case 'C': return "41 30 10 01 05 16 36 45";
    case 'D': return "00 06 26 44 42 20 00";
    case 'E': return "40 00 06 46|03 33";
    case 'F': return "40 00 06|03 33";
    case 'G': return "41 30 10 01 05 16 36 45 43 23";
    case 'H': return "00 06|40 46|03 43";
    case 'I': return "10 30|20 26|16 36";
    case 'K': return "00 06|40 03|13 46";
    case 'L': return "00 06 46";
    case 'M': return "06 00 23 40 46";
    case 'N': return "06 00 46 40";
    case 'O': return "10 30 41 45 36 16 05 01 10";
    case 'P': return "06 00 30 41 42 33 03";
    case 'Q': return "10 30 41 45 36 16 05 01 10|24 46";
    case 'R': return "06 00 30 41 42 33 03|23 46";
    case 'S': return "41 30 10 01 02 13 33 44 45 36 16 05";
    case 'T': return "00 40|20 26";
    case 'U': return "00 05 16 36 45 40";
    case 'V': return "00 26 40";
    case 'W': return "00 16 23 36 40";
    case 'X': return "00 46|40 06";
    case 'Y': return "00 23 40|23 26";
    case '0': return "10 30 41 45 36 16 05 01 10|05 41";
    case '1': return "11 20 26|16 36";
    case '2': return "01 10 30 41 42 06 46";
    case '3': return "01 10 30 41 42 33 13|33 44 45 36 16 05";
    case '4': return "36 30 03 43";
    case '5': return "40 00 03 33 44 45 36 16 05";
    case '6': return "41 30 10 01 05 16 36 45 44 33 13 04";
    case '7': return "00 40 26";
    case '8': return "13 02 01 10 30 41 42 33 13 04 05 16 36 45 44 33";
    case '9': return "42 33 13 02 01 10 30 41 45 36 16 05";
    case '-': return "13 33";
    case '+': return "13 33|22 24";
    case '/': return "06 40";
    case '.': return "25 26";
    // Characters with no strokes, such as the space, give null and become a gap of normal width.
    default: return nullptr;
  }
}

// The grid is 4 wide and 6 high, hence the 4/6; tracking is a fraction of the height.
float advance(const StrokeText& s) { return s.height * (4.0f / 6.0f) + s.height * s.tracking; }

}  // namespace

float strokeTextWidth(std::string_view text, const StrokeText& style) {
  if (text.empty()) return 0;
  // The gap after the last character is not counted. At height 6 and tracking 0.25 an advance is
  // 5.5, so three characters measure 16.5 - 1.5 = 15.
  return advance(style) * static_cast<float>(text.size()) - style.height * style.tracking;
}

void drawStrokeText(Canvas& canvas, float x, float y, std::string_view text, const StrokeText& style) {
  const float unit = style.height / 6.0f;
  for (char c : text) {
    if (const char* g = glyph(c)) {
      float px = 0, py = 0;
      bool first = true;
      for (const char* p = g; *p;) {
        if (*p == '|') {
          first = true;
          ++p;
          continue;
        }
        if (*p == ' ') {
          ++p;
          continue;
        }
        // The first digit is the column, the second the row counted downwards. At height 6 the
        // point "46" lies 4 right of and 6 below x, y.
        const float gx = x + (p[0] - '0') * unit, gy = y + (p[1] - '0') * unit;
        // The first point of a stroke only sets the start, so no line joins it to the stroke
        // before.
        if (!first) canvas.line(px, py, gx, gy, style.weight, style.color);
        // A lone point (a dot) still shows.
        if (first && (p[2] == 0 || p[2] == '|')) canvas.fillCircle(gx, gy, style.weight * 0.6f, style.color);
        px = gx;
        py = gy;
        first = false;
        // Skips both digits of the point; glyph strings must therefore keep to digit pairs, spaces
        // and bars.
        p += 2;
      }
    }
    x += advance(style);
  }
}

void drawStrokeTextCentred(Canvas& canvas, float cx, float y, std::string_view text, const StrokeText& style) {
  // Only x is centred; y remains the top of the letters.
  drawStrokeText(canvas, cx - strokeTextWidth(text, style) / 2, y, text, style);
}

}  // namespace art
