// Sindra's images: a warm amp face with the knob captions and the switch
// positions engraved (the window has no text control), and the controls'
// pictures at the sizes and image counts the editor expects. Positions
// come from the editor's own layout, so captions line up with the controls.
#include <string>

#include "sindra/oskel_editor_layout.h"
#include "tools/artwork/artwork_sets.h"
#include "tools/artwork/control_art.h"
#include "tools/artwork/stroke_font.h"

namespace art {

namespace {

namespace ol = oskel_layout;

const Rgba kFace{0.2f, 0.14f, 0.11f, 1};
const Rgba kEngrave{0.93f, 0.86f, 0.72f, 1};
const Rgba kOrange{1.0f, 0.55f, 0.12f, 1};
const Rgba kRed{0.95f, 0.16f, 0.12f, 1};
const Rgba kCream{0.96f, 0.92f, 0.8f, 1};
const Rgba kUnlit{0.28f, 0.24f, 0.22f, 1};

// The knob: a cream skirt with a black cap, a pointer and a value arc lit up
// to the value, so each of the 101 images shows its own value.
Canvas knobImage() {
  return dialStrip({.size = ol::kKnobSize, .frames = ol::kKnobFrames, .radius = 17.5f,
                    .arcDots = 200, .arcRadius = 23.2f, .litDot = 1.5f, .unlitDot = 0.9f,
                    .lit = kOrange, .unlit = kUnlit, .litSlack = 1e-5f,
                    .shadowDx = 1.0f, .shadowDy = 2.0f, .shadowGrow = 0.6f,
                    .shadow = Rgba{0, 0, 0, 0.55f}, .cap = kCream,
                    .ringWidth = 1.0f, .ring = Rgba{0.45f, 0.4f, 0.32f, 1},
                    // Ribs on the skirt turn with the knob.
                    .ribs = 30, .ribInnerInset = 3.0f, .ribOuterInset = 0.5f, .ribWidth = 0.7f,
                    .rib = Rgba{0.55f, 0.5f, 0.4f, 0.8f},
                    .innerCapInset = 5.0f, .innerCap = Rgba{0.1f, 0.09f, 0.09f, 1},
                    .pointerFrom = 3.0f, .pointerInset = 1.0f, .pointerWidth = 2.4f, .pointer = kOrange});
}

// A lever in a slot, one image per position from the top: the lever sits at
// the position and the lamp above it takes that position's colour.
Canvas leverImage(int width, int height, int positions, const Rgba* lamps) {
  Canvas c(width, height * positions);
  for (int p = 0; p < positions; ++p) {
    const float top = static_cast<float>(p * height);
    const float cx = width / 2.0f;
    framedPlate(c, top, width, height, Rgba{0.03f, 0.03f, 0.03f, 1}, Rgba{0.3f, 0.27f, 0.25f, 1},
                Rgba{0.16f, 0.14f, 0.13f, 1});
    // The slot and a tick per position.
    const float slotTop = top + 11, slotBottom = top + height - 5.0f;
    c.roundedRect(cx - 2.5f, slotTop, cx + 2.5f, slotBottom, 2.5f, Rgba{0, 0, 0, 1});
    const float step = positions > 1 ? (slotBottom - slotTop - 6) / (positions - 1) : 0;
    for (int q = 0; q < positions; ++q) {
      const float y = slotTop + 3 + q * step;
      c.line(cx + 6, y, cx + 10, y, 1.0f, q == p ? kEngrave : Rgba{0.45f, 0.42f, 0.38f, 1});
      c.line(cx - 10, y, cx - 6, y, 1.0f, q == p ? kEngrave : Rgba{0.45f, 0.42f, 0.38f, 1});
    }
    const float y = slotTop + 3 + p * step;
    c.roundedRect(cx - 5, y - 3.5f, cx + 5, y + 3.5f, 2, Rgba{0.02f, 0.02f, 0.02f, 1});
    c.verticalGradient(cx - 4, y - 2.5f, cx + 4, y + 2.5f, Rgba{0.92f, 0.92f, 0.9f, 1}, Rgba{0.55f, 0.55f, 0.55f, 1});
    // The lamp.
    const Rgba& lamp = lamps[p];
    for (int h = 3; h >= 1; --h) c.fillCircle(cx, top + 6, 3.0f + h, Rgba{lamp.r, lamp.g, lamp.b, 0.08f});
    c.shadedCircle(cx, top + 6, 3.0f, lamp);
  }
  return c;
}

Canvas channelImage() {
  const Rgba lamps[2] = {kOrange, kRed};
  return leverImage(32, 42, 2, lamps);
}

Canvas modeImage() {
  const Rgba lamps[3] = {Rgba{0.95f, 0.8f, 0.35f, 1}, Rgba{0.4f, 0.85f, 0.4f, 1}, Rgba{0.35f, 0.65f, 1.0f, 1}};
  return leverImage(32, 46, 3, lamps);
}

// A thin bar of segments, one image per position; the segment of the
// position is lit.
Canvas segmentImage(int width, int height, int segments) {
  Canvas c(width, height * segments);
  for (int p = 0; p < segments; ++p) {
    const float top = static_cast<float>(p * height);
    c.fillRect(0, top, static_cast<float>(width), top + height, Rgba{0.02f, 0.02f, 0.02f, 1});
    for (int s = 0; s < segments; ++s) {
      const float l = static_cast<float>(width) * s / segments + 1, r = static_cast<float>(width) * (s + 1) / segments - 1;
      c.fillRect(l, top + 1, r, top + height - 1.0f, s == p ? kOrange : kUnlit);
    }
  }
  return c;
}

const ol::Switch& switchOf(int tag) {
  for (const ol::Switch& s : ol::kSwitches)
    if (s.tag == tag) return s;
  return ol::kSwitches[0];
}

Canvas backgroundImage() {
  Canvas c(ol::kWidth, ol::kHeight);
  c.verticalGradient(0, 0, ol::kWidth, ol::kHeight, shade(kFace, 1.3f), shade(kFace, 0.7f));
  // Tolex grain: a fixed pattern of fine dots, so the image is reproducible.
  for (int y = 1; y < ol::kHeight; y += 3)
    for (int x = (y * 7) % 5; x < ol::kWidth; x += 5) c.blend(x, y, Rgba{0, 0, 0, 1}, 0.12f);
  for (float x : {12.0f, 695.0f})
    for (float y : {12.0f, 309.0f}) smallScrew(c, x, y, Rgba{0.62f, 0.6f, 0.56f, 1});

  // Name plate.
  c.roundedRect(36, 34, 300, 118, 8, Rgba{0.05f, 0.04f, 0.04f, 0.9f});
  c.roundedRect(38, 36, 298, 116, 7, Rgba{0.12f, 0.09f, 0.08f, 1});
  drawStrokeText(c, 56, 50, "SINDRA", StrokeText{36, 4.0f, 0.3f, kCream});
  drawStrokeText(c, 58, 100, "TWO-CHANNEL TUBE AMPLIFIER", StrokeText{7, 1.1f, 0.45f, kOrange});

  // The control strip with the knob row.
  c.roundedRect(24, 200, 683, 304, 8, Rgba{0, 0, 0, 0.5f});
  c.verticalGradient(26, 202, 681, 302, Rgba{0.74f, 0.7f, 0.6f, 1}, Rgba{0.56f, 0.52f, 0.44f, 1});
  c.fillRect(26, 202, 681, 203, Rgba{1, 1, 1, 0.35f});
  const StrokeText caption{5.5f, 1.15f, 0.25f, Rgba{0.12f, 0.09f, 0.08f, 1}};
  for (const ol::Knob& k : ol::kKnobs) {
    const float cx = k.left + ol::kKnobSize / 2.0f;
    c.fillCircle(cx, ol::kKnobTop + ol::kKnobSize / 2.0f, 25, Rgba{0, 0, 0, 0.18f});
    drawStrokeTextCentred(c, cx, ol::kKnobTop + ol::kKnobSize + 8.0f, k.caption, caption);
  }
  // The channel and mode switches: their names under them, the position
  // names beside the positions.
  const ol::Switch& channel = switchOf(1);
  const ol::Switch& mode = switchOf(2);
  const StrokeText small{5, 1.0f, 0.3f, Rgba{0.12f, 0.09f, 0.08f, 1}};
  drawStrokeTextCentred(c, (channel.rect.left + channel.rect.right) / 2.0f, channel.rect.top - 9.0f, "ORANGE", small);
  drawStrokeTextCentred(c, (channel.rect.left + channel.rect.right) / 2.0f, channel.rect.bottom + 3.0f, "RED", small);
  drawStrokeTextCentred(c, (channel.rect.left + channel.rect.right) / 2.0f, channel.rect.bottom + 13.0f, "CHANNEL",
                        caption);
  const char* modes[3] = {"VINTAGE", "RAW", "MODERN"};
  for (int p = 0; p < 3; ++p) {
    const float y = mode.rect.top + 11 + 3 + p * ((mode.imageHeight - 16 - 6) / 2.0f) - 2.5f;
    drawStrokeText(c, mode.rect.left - 4 - strokeTextWidth(modes[p], small), y, modes[p], small);
  }
  drawStrokeTextCentred(c, (mode.rect.left + mode.rect.right) / 2.0f, ol::kKnobTop + ol::kKnobSize + 8.0f, "MODE",
                        caption);

  // The two small switches at the top right, each segment named above it.
  const ol::Switch& over = switchOf(11);
  const ol::Switch& stereo = switchOf(10);
  c.roundedRect(480, 4, 692, 40, 5, Rgba{0, 0, 0, 0.45f});
  const StrokeText top{5, 1.0f, 0.3f, kEngrave};
  const char* factors[3] = {"2X", "4X", "8X"};
  for (int s = 0; s < 3; ++s) {
    const float cx = over.rect.left + over.rect.width() * (s + 0.5f) / 3.0f;
    drawStrokeTextCentred(c, cx, 12, factors[s], top);
  }
  drawStrokeTextCentred(c, (over.rect.left + over.rect.right) / 2.0f, 30, "OVERSAMPLING", top);
  drawStrokeTextCentred(c, stereo.rect.left + stereo.rect.width() * 0.25f, 12, "MONO", top);
  drawStrokeTextCentred(c, stereo.rect.left + stereo.rect.width() * 0.75f, 12, "STEREO", top);
  drawStrokeTextCentred(c, (stereo.rect.left + stereo.rect.right) / 2.0f, 30, "OUTPUT", top);
  return c;
}

}  // namespace

ArtworkSet sindraArtwork() {
  return {"sindra",
          {
              {"background.png", backgroundImage},
              {"channel.png", channelImage},
              {"mode.png", modeImage},
              {"oversampling.png", [] { return segmentImage(47, 5, 3); }},
              // Off (mono) lights the left half, on (stereo) the right half.
              {"stereo.png", [] { return segmentImage(72, 5, 2); }},
              {"knob.png", knobImage},
          }};
}

}  // namespace art
