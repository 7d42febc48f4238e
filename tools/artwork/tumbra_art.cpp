// Tumbra's images: a dark rack panel with six cabinet strips, engraved
// captions (no text control shows them), and the controls' pictures at the
// sizes and frame counts the editor expects. Positions come from the
// editor's own layout, so the captions and wells line up with the controls.
#include <cmath>
#include <string>

#include "tools/artwork/artwork_sets.h"
#include "tools/artwork/control_art.h"
#include "tools/artwork/stroke_font.h"
#include "tumbra/tumbra_editor_layout.h"

namespace art {

namespace {

namespace tl = tumbra_layout;

// Paints the complete picture set for one editor and hands it out as a table of file names and
// painter functions. Each painter builds its own Canvas and returns it, so no state passes between
// pictures and they can be painted in any order. Inside a painter order does matter, because later
// shapes cover earlier ones. Two-state controls are strips of two equal frames stacked vertically,
// with off on top and on below. The push buttons are split between two places: kickImage paints
// the raised picture, while backgroundImage paints the pressed one at the same size where the
// button sits.
const Rgba kPanel{0.16f, 0.17f, 0.19f, 1};
const Rgba kStrip{0.21f, 0.22f, 0.245f, 1};
const Rgba kEngrave{0.78f, 0.76f, 0.7f, 1};
const Rgba kAmber{1.0f, 0.66f, 0.18f, 1};
const Rgba kGreen{0.35f, 0.95f, 0.45f, 1};
const Rgba kBlue{0.35f, 0.7f, 1.0f, 1};
const Rgba kLcd{0.05f, 0.09f, 0.1f, 1};

// Flips a picture left to right. Rows keep their place, so a vertical strip keeps its frame order
// and only the columns swap. Anything with text must be flipped before the text is drawn, as
// bypassImage does.
Canvas mirrored(const Canvas& c) {
  Canvas out(c.width(), c.height());
  const std::vector<std::uint32_t> px = c.pixels();
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      // The cast comes before the multiplication so that the index is computed in size_t rather
      // than int.
      const std::uint32_t p = px[static_cast<std::size_t>(y) * c.width() + x];
      // A pixel is packed with alpha in the top byte, then red, green and blue; each byte is
      // scaled back to 0..1.
      const Rgba color{((p >> 16) & 255) / 255.0f, ((p >> 8) & 255) / 255.0f, (p & 255) / 255.0f,
                       ((p >> 24) & 255) / 255.0f};
      // In a 58-pixel-wide picture column 0 lands in column 57. Each target pixel is blended
      // exactly once.
      out.blend(c.width() - 1 - x, y, color);
    }
  return out;
}

// A lamp with a soft halo when lit.
void lamp(Canvas& c, float cx, float cy, float r, const Rgba& color, bool lit) {
  if (lit) {
    // Four faint discs are laid over each other, from r + 4.8 down to r + 1.2. They overlap most
    // next to the lamp, so the glow fades outwards. They must come before the lens, which covers
    // their middle.
    for (int i = 4; i >= 1; --i) c.fillCircle(cx, cy, r + i * 1.2f, Rgba{color.r, color.g, color.b, 0.07f});
    c.shadedCircle(cx, cy, r, color);
    c.fillCircle(cx - r * 0.3f, cy - r * 0.3f, r * 0.35f, Rgba{1, 1, 1, 0.6f});
  } else {
    c.shadedCircle(cx, cy, r, shade(color, 0.25f));
  }
  // The rim is drawn last in both states, over the edge of the lens and the inner part of the
  // halo.
  c.ring(cx, cy, r, 0.8f, Rgba{0, 0, 0, 0.7f});
}

// A small square push button; sunk draws it pressed (the background under
// each push button holds that picture, since a press draws no image).
void squareButton(Canvas& c, float x, float y, float size, bool sunk) {
  const Rgba face = sunk ? Rgba{0.2f, 0.2f, 0.22f, 1} : Rgba{0.42f, 0.43f, 0.46f, 1};
  // This fills the whole square with near-black; the face drawn next is inset by one pixel, and
  // what stays visible is the border.
  c.roundedRect(x, y, x + size, y + size, 3, Rgba{0.02f, 0.02f, 0.03f, 1});
  if (sunk) {
    c.roundedRect(x + 1, y + 1, x + size - 1, y + size - 1, 2.5f, face);
    // A dark band under the top edge makes the face look recessed; the raised face has a light
    // band there instead.
    c.fillRect(x + 2, y + 1.5f, x + size - 2, y + 3, Rgba{0, 0, 0, 0.45f});
  } else {
    c.verticalGradient(x + 1, y + 1, x + size - 1, y + size - 1, shade(face, 1.35f), shade(face, 0.75f));
    c.fillRect(x + 2, y + 1, x + size - 2, y + 2, Rgba{1, 1, 1, 0.35f});
  }
}

enum class Glyph { kLoad, kPrevious, kNext };

// Draws the sign on a face that squareButton has already painted, so it takes the same x, y, size
// and sunk as that call.
void buttonGlyph(Canvas& c, float x, float y, float size, Glyph g, bool sunk) {
  const float d = sunk ? 1.0f : 0.0f;
  const Rgba ink = sunk ? Rgba{0.95f, 0.7f, 0.3f, 1} : Rgba{0.08f, 0.08f, 0.09f, 1};
  // A sunk sign moves half a pixel right and one pixel down, so it appears to go in with the
  // button.
  const float cx = x + size / 2 + d * 0.5f, cy = y + size / 2 + d;
  switch (g) {
    case Glyph::kLoad:  // an opening arrow over a tray
      c.line(cx, cy + 3, cx, cy - 3.5f, 1.6f, ink);
      c.line(cx - 3, cy - 0.5f, cx, cy - 3.5f, 1.6f, ink);
      c.line(cx + 3, cy - 0.5f, cx, cy - 3.5f, 1.6f, ink);
      c.line(cx - 4.5f, cy + 4.5f, cx + 4.5f, cy + 4.5f, 1.4f, ink);
      break;
    case Glyph::kPrevious:
    case Glyph::kNext: {
      const float s = g == Glyph::kNext ? 1.0f : -1.0f;
      // Fills a triangle with horizontal lines; both ends of a line have the height cy + t, since
      // 0.1t + 0.9t is t. For kNext the middle line runs from cx - 2.8 to cx + 3.2, while at t =
      // 3.2 the end has drawn back to cx - 2.56, almost at the base. The 0.4 step is smaller than
      // the 0.9 width, so no gaps show. For kPrevious, s = -1 turns the shape round.
      for (float t = -3.2f; t <= 3.2f; t += 0.4f) c.line(cx - s * 2.8f, cy + t, cx + s * 3.2f - s * std::fabs(t) * 1.8f, cy + t * 0.1f + t * 0.9f, 0.9f, ink);
      break;
    }
  }
}

// Holds a single raised frame. Its size is the same constant that backgroundImage uses for the
// pressed picture, so the two cover the same area.
Canvas kickImage(Glyph g) {
  Canvas c(tl::kKickSize, tl::kKickSize);
  squareButton(c, 0, 0, tl::kKickSize, false);
  buttonGlyph(c, 0, 0, tl::kKickSize, g, false);
  return c;
}

Canvas soloImage() {
  Canvas c(17, 34);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 17.0f;
    squareButton(c, 0, top, 17, s == 1);
    // The yellow is slightly transparent and goes over the sunk face but under the letter.
    if (s == 1) c.roundedRect(2, top + 2, 15, top + 15, 2, Rgba{0.95f, 0.8f, 0.2f, 0.85f});
    StrokeText t{8, 1.4f, 0, s ? Rgba{0.1f, 0.08f, 0.02f, 1} : Rgba{0.85f, 0.85f, 0.8f, 1}};
    // A letter 8 high starting at 4.5 has its middle at 8.5, the centre of the 17-pixel frame; the
    // on state moves it by half a pixel both ways.
    drawStrokeTextCentred(c, 8.5f + s * 0.5f, top + 4.5f + s * 0.5f, "S", t);
  }
  return c;
}

Canvas knobImage() {
  // Size and frame count come from the layout, so the strip changes together with the control.
  // Designated initialisers have to follow the order in which the struct declares its fields, so a
  // new setting cannot be inserted just anywhere.
  return dialStrip({.size = tl::kKnobSize, .frames = tl::kKnobFrames, .radius = 13.0f,
                    // The value arc: a dim track, lit in amber up to the value.
                    .arcDots = 120, .arcRadius = 17.2f, .litDot = 1.3f, .unlitDot = 0.8f,
                    .lit = kAmber, .unlit = Rgba{0.3f, 0.3f, 0.33f, 1}, .litSlack = 0,
                    .shadowDx = 0.8f, .shadowDy = 1.6f, .shadowGrow = 0.5f,
                    .shadow = Rgba{0, 0, 0, 0.55f}, .cap = Rgba{0.2f, 0.2f, 0.22f, 1},
                    .ringWidth = 0, .ring = Rgba{},
                    // Knurled skirt: fine radial ticks that turn with the knob.
                    .ribs = 24, .ribInnerInset = 2.2f, .ribOuterInset = 0.4f, .ribWidth = 0.7f,
                    .rib = Rgba{0.08f, 0.08f, 0.09f, 0.8f},
                    .innerCapInset = 3.0f, .innerCap = Rgba{0.32f, 0.32f, 0.35f, 1},
                    .pointerFrom = 2.5f, .pointerInset = 0.5f, .pointerWidth = 2.0f,
                    .pointer = Rgba{0.98f, 0.95f, 0.88f, 1}});
}

// Input channel: off shows L, on shows R.
Canvas channelImage() {
  Canvas c(27, 54);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 27.0f;
    // The black disc is 1.3 pixels larger in radius than the cap drawn over it, which leaves a
    // dark rim.
    c.fillCircle(13.5f, top + 13.5f, 12.5f, Rgba{0.02f, 0.02f, 0.03f, 1});
    c.shadedCircle(13.5f, top + 13.5f, 11.2f, s ? Rgba{0.22f, 0.32f, 0.45f, 1} : Rgba{0.36f, 0.36f, 0.39f, 1});
    StrokeText t{10, 1.7f, 0, s ? Rgba{0.7f, 0.88f, 1, 1} : Rgba{0.92f, 0.9f, 0.84f, 1}};
    drawStrokeTextCentred(c, 13.5f, top + 8.5f, s ? "R" : "L", t);
  }
  return c;
}

// Power: a lever switch, down when off, up with a red lamp when on.
Canvas onOffImage() {
  Canvas c(24, 64);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 32.0f;
    c.roundedRect(2, top + 9, 22, top + 31, 4, Rgba{0.03f, 0.03f, 0.04f, 1});
    c.roundedRect(3, top + 10, 21, top + 30, 3.5f, Rgba{0.25f, 0.25f, 0.28f, 1});
    c.fillCircle(12, top + 20, 4.5f, Rgba{0.08f, 0.08f, 0.09f, 1});
    // The tip lies 8 pixels above or below the pivot at top + 20, inside the plate that spans top
    // + 10 to top + 30.
    const float tipY = s ? top + 12 : top + 28;
    c.line(12, top + 20, 12, tipY, 3.4f, Rgba{0.8f, 0.8f, 0.82f, 1});
    c.shadedCircle(12, tipY, 2.6f, Rgba{0.9f, 0.9f, 0.92f, 1});
    lamp(c, 12, top + 4.5f, 3.2f, Rgba{1, 0.22f, 0.15f, 1}, s == 1);
  }
  return c;
}

// A slot's on switch, its lamp on the side of its strip: the left
// column's points left, the right column's is the mirror image (its text
// still reads left to right).
Canvas bypassImage(bool right) {
  Canvas c(58, 86);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 43.0f;
    c.roundedRect(1, top + 3, 57, top + 40, 6, Rgba{0.02f, 0.02f, 0.03f, 1});
    c.verticalGradient(2, top + 4, 56, top + 39, Rgba{0.34f, 0.35f, 0.38f, 1}, Rgba{0.2f, 0.2f, 0.23f, 1});
    c.roundedRect(5, top + 8, 25, top + 35, 4, Rgba{0.06f, 0.06f, 0.07f, 1});
    lamp(c, 15, top + 21.5f, 6, kGreen, s == 1);
  }
  // The flip has to happen between the two loops: the lamp moves from x = 15 to the other side,
  // but the words are not yet there to be reversed.
  if (right) c = mirrored(c);
  // The text centre is mirrored by hand: 58 - 41 = 17.
  const float textX = right ? 17.0f : 41.0f;
  for (int s = 0; s < 2; ++s) {
    const float top = s * 43.0f;
    StrokeText t{7, 1.2f, 0.3f, s ? Rgba{0.75f, 1, 0.8f, 1} : Rgba{0.6f, 0.6f, 0.58f, 1}};
    drawStrokeTextCentred(c, textX, top + 12, "CAB", t);
    drawStrokeTextCentred(c, textX, top + 23, s ? "ON" : "OFF", t);
  }
  return c;
}

// Phase: a slide toggle, down when normal, up and lit when inverted.
Canvas phaseImage() {
  Canvas c(22, 70);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 35.0f;
    c.roundedRect(6, top + 2, 16, top + 33, 4, Rgba{0.02f, 0.02f, 0.03f, 1});
    c.roundedRect(7, top + 3, 15, top + 32, 3.5f, s ? Rgba{0.4f, 0.26f, 0.08f, 1} : Rgba{0.12f, 0.12f, 0.13f, 1});
    // The 12-pixel-high slider spans top + 4 to top + 16 when up and top + 19 to top + 31 when
    // down, so it stays within the track.
    const float y = s ? top + 4 : top + 19;
    c.roundedRect(4, y, 18, y + 12, 3, Rgba{0.02f, 0.02f, 0.02f, 1});
    c.verticalGradient(5, y + 1, 17, y + 11, Rgba{0.85f, 0.85f, 0.87f, 1}, Rgba{0.5f, 0.5f, 0.53f, 1});
    c.line(7, y + 6, 15, y + 6, 1, s ? kAmber : Rgba{0.3f, 0.3f, 0.32f, 1});
  }
  return c;
}

// Link: two chain links, apart and grey when off, joined and lit when on.
Canvas linkImage(int pair) {
  Canvas c(57, 98);
  // Slots are numbered from 1 and pairs from 0, so pair 0 gives "1+2", pair 1 "3+4" and pair 2
  // "5+6".
  const std::string text = std::to_string(2 * pair + 1) + "+" + std::to_string(2 * pair + 2);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 49.0f;
    c.roundedRect(1, top + 1, 56, top + 48, 7, Rgba{0.02f, 0.02f, 0.03f, 1});
    c.verticalGradient(2, top + 2, 55, top + 47, Rgba{0.28f, 0.29f, 0.32f, 1}, Rgba{0.17f, 0.17f, 0.2f, 1});
    const Rgba ink = s ? kBlue : Rgba{0.5f, 0.5f, 0.52f, 1};
    // When off, the links end at 26.5 and begin at 30.5, leaving 4 pixels between them. With no
    // gap those edges trade places and the links overlap by 4 pixels.
    const float gap = s ? 0.0f : 4.0f;
    auto chain = [&](float cx) {
      c.roundedRect(cx - 9, top + 12, cx + 9, top + 24, 6, ink);
      // The hole is an opaque fill, not a cut-out, so the second link's hole paints over part of
      // the first link where they overlap.
      c.roundedRect(cx - 7, top + 14, cx + 7, top + 22, 4, Rgba{0.2f, 0.2f, 0.23f, 1});
    };
    chain(21.5f - gap);
    chain(35.5f + gap);
    // Drawn after both links, this bar bridges the overlap that the second link's hole has partly
    // covered.
    if (s) c.fillRect(26, top + 16.5f, 31, top + 19.5f, ink);
    StrokeText label{6, 1.1f, 0.35f, s ? Rgba{0.75f, 0.88f, 1, 1} : Rgba{0.65f, 0.65f, 0.62f, 1}};
    drawStrokeTextCentred(c, 28.5f, top + 30, "LINK", label);
    drawStrokeTextCentred(c, 28.5f, top + 39, text, label);
  }
  return c;
}

Canvas lcdBox(int w, int h, bool arrow) {
  Canvas c(w, h);
  c.roundedRect(0, 0, static_cast<float>(w), static_cast<float>(h), 2.5f, Rgba{0.01f, 0.01f, 0.01f, 1});
  c.verticalGradient(1, 1, w - 1.0f, h - 1.0f, shade(kLcd, 1.15f), kLcd);
  c.fillRect(1, h - 1.5f, w - 1.0f, h - 0.5f, Rgba{1, 1, 1, 0.08f});
  if (arrow) {
    const float x = w - 9.0f, y = h / 2.0f;
    // Builds a downward arrow from shrinking horizontal lines: 7 pixels wide at t = 0, a single
    // point at t = 3.5. Steps of 0.5 are exact in floating point, so the last line is reliably
    // reached.
    for (float t = 0; t <= 3.5f; t += 0.5f) c.line(x - 3.5f + t, y - 2 + t * 0.6f, x + 3.5f - t, y - 2 + t * 0.6f, 0.8f, kAmber);
  }
  return c;
}

void screw(Canvas& c, float cx, float cy) {
  c.fillCircle(cx + 0.6f, cy + 0.8f, 5, Rgba{0, 0, 0, 0.5f});
  c.shadedCircle(cx, cy, 4.5f, Rgba{0.55f, 0.55f, 0.58f, 1});
  c.line(cx - 3, cy - 1.2f, cx + 3, cy + 1.2f, 1.1f, Rgba{0.15f, 0.15f, 0.17f, 1});
}

void well(Canvas& c, float l, float t, float r, float b, float radius) {
  // The faint light edge lies one pixel outside the given box, so the box itself describes the
  // dark recess.
  c.roundedRect(l - 1, t - 1, r + 1, b + 1, radius + 1, Rgba{1, 1, 1, 0.07f});
  c.roundedRect(l, t, r, b, radius, Rgba{0.03f, 0.03f, 0.035f, 0.85f});
}

// Paints from back to front: panel, header, master section, spine, then the six strips with their
// wells, captions and pressed buttons. Moving a large fill later would hide what is already there.
Canvas backgroundImage() {
  Canvas c(tl::kWidth, tl::kHeight);
  c.verticalGradient(0, 0, tl::kWidth, tl::kHeight, shade(kPanel, 1.25f), shade(kPanel, 0.75f));
  // Lightens every second row very slightly. The header gradient that follows is opaque, so the
  // texture shows only below it.
  for (int y = 0; y < tl::kHeight; y += 2) c.fillRect(0, y, tl::kWidth, y + 1.0f, Rgba{1, 1, 1, 0.018f});
  // Header band with the product name.
  c.verticalGradient(0, 0, tl::kWidth, 96, Rgba{0.1f, 0.1f, 0.115f, 1}, Rgba{0.13f, 0.13f, 0.15f, 1});
  c.fillRect(0, 96, tl::kWidth, 98, Rgba{0.9f, 0.55f, 0.15f, 0.9f});
  c.fillRect(0, 98, tl::kWidth, 99, Rgba{0, 0, 0, 0.6f});
  drawStrokeText(c, 42, 26, "TUMBRA", StrokeText{30, 3.4f, 0.32f, Rgba{0.96f, 0.92f, 0.82f, 1}});
  drawStrokeText(c, 44, 68, "SIX-SLOT CABINET SIMULATOR", StrokeText{8, 1.2f, 0.45f, Rgba{0.95f, 0.62f, 0.2f, 1}});
  for (float x : {12.0f, 838.0f})
    for (float y : {12.0f, 508.0f}) screw(c, x, y);

  // The master section.
  well(c, 622, 6, 786, 88, 6);
  const StrokeText cap{6, 1.05f, 0.4f, kEngrave};
  drawStrokeTextCentred(c, tl::kLatency.left + tl::kLatency.width() / 2.0f, 13, "LATENCY", cap);
  drawStrokeTextCentred(c, tl::kOutput.left + tl::kOutput.width() / 2.0f, 12, "MASTER", cap);
  drawStrokeTextCentred(c, tl::kOnOff.left + tl::kOnOff.width() / 2.0f, 13, "POWER", cap);

  // The spine between the columns, holding the on switches and the links.
  c.verticalGradient(356, 104, 494, 512, Rgba{0.12f, 0.12f, 0.14f, 1}, Rgba{0.1f, 0.1f, 0.12f, 1});

  // The order must match the layout's value label positions, since the same index picks both the
  // caption and its place.
  const char* captions[7] = {"INPUT", "PHASE", "DELAY", "HI-PASS", "LO-PASS", "PAN", "VOLUME"};
  // Slots count from 1 here, as the layout functions expect and as the printed numbers show.
  for (int k = 1; k <= 6; ++k) {
    const float x = static_cast<float>(tl::slotX(k)), y = static_cast<float>(tl::slotY(k));
    // This darker plate extends one pixel beyond the strip on each side and forms its outline.
    c.roundedRect(x - 7, y - 13, x + 293, y + 104, 7, Rgba{0, 0, 0, 0.55f});
    c.verticalGradient(x - 6, y - 12, x + 292, y + 103, shade(kStrip, 1.2f), shade(kStrip, 0.85f));
    c.fillRect(x - 4, y - 11, x + 290, y - 10, Rgba{1, 1, 1, 0.12f});
    // The slot's number in the outer margin.
    const float numberX = tl::leftColumn(k) ? 30.0f : 821.0f;
    drawStrokeTextCentred(c, numberX, y + 20, std::to_string(k), StrokeText{22, 2.6f, 0, Rgba{0.95f, 0.62f, 0.2f, 1}});
    drawStrokeTextCentred(c, numberX, y + 50, "CAB", StrokeText{6, 1.0f, 0.4f, kEngrave});
    // Knob wells and the captions under the value labels.
    for (const tl::Offset& o : {tl::kDelay, tl::kHighPass, tl::kLowPass, tl::kPan, tl::kVolume})
      c.fillCircle(x + o.dx + 20, y + o.dy + 20.5f, 19.5f, Rgba{0, 0, 0, 0.3f});
    for (int i = 0; i < 7; ++i)
      drawStrokeTextCentred(c, x + tl::kValueLabelDx[i] + tl::kValueLabelW / 2.0f, y + tl::kValueLabelDy + 18, captions[i],
                            StrokeText{5.5f, 1.0f, 0.35f, kEngrave});
    // The pressed pictures of the push buttons lie under them.
    squareButton(c, x + tl::kLoad.dx, y + tl::kLoad.dy, tl::kKickSize, true);
    // The sunk flag matches the square beneath, giving the sign its amber ink and its small shift.
    buttonGlyph(c, x + tl::kLoad.dx, y + tl::kLoad.dy, tl::kKickSize, Glyph::kLoad, true);
    squareButton(c, x + tl::kPrevious.dx, y + tl::kPrevious.dy, tl::kKickSize, true);
    buttonGlyph(c, x + tl::kPrevious.dx, y + tl::kPrevious.dy, tl::kKickSize, Glyph::kPrevious, true);
    squareButton(c, x + tl::kNext.dx, y + tl::kNext.dy, tl::kKickSize, true);
    buttonGlyph(c, x + tl::kNext.dx, y + tl::kNext.dy, tl::kKickSize, Glyph::kNext, true);
  }
  return c;
}

}  // namespace

// Entries are painters that take no arguments, so those needing a parameter are wrapped in lambdas
// that fix it. Listing a picture does not paint it; that happens when the entry is called.
ArtworkSet tumbraArtwork() {
  return {"tumbra",
          {
              {"background.png", backgroundImage},
              {"load.png", [] { return kickImage(Glyph::kLoad); }},
              {"previous.png", [] { return kickImage(Glyph::kPrevious); }},
              {"next.png", [] { return kickImage(Glyph::kNext); }},
              {"knob.png", knobImage},
              {"channel.png", channelImage},
              {"onoff.png", onOffImage},
              {"bypass_left.png", [] { return bypassImage(false); }},
              {"phase_left.png", phaseImage},
              {"bypass_right.png", [] { return bypassImage(true); }},
              {"phase_right.png", [] { return mirrored(phaseImage()); }},
              {"link1.png", [] { return linkImage(0); }},
              {"link2.png", [] { return linkImage(1); }},
              {"link3.png", [] { return linkImage(2); }},
              {"path_right.png", [] { return lcdBox(232, 17, false); }},
              {"menu.png", [] { return lcdBox(232, 17, true); }},
              {"value.png", [] { return lcdBox(45, 15, false); }},
              {"path_left.png", [] { return lcdBox(267, 17, false); }},
              {"solo.png", soloImage},
          }};
}

}  // namespace art
