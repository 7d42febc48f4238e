// Gorvane's images: a black-and-gold amp head with its cabinet section,
// captions engraved into the background (the window's only text controls
// are the cabinet names), and the controls' pictures at the sizes and
// image counts the editor expects. Positions come from the editor's own
// layout, so captions and wells line up with the controls.
#include <string>

#include "gorvane/gorvane_editor_layout.h"
#include "tools/artwork/artwork_sets.h"
#include "tools/artwork/control_art.h"
#include "tools/artwork/stroke_font.h"

namespace art {

namespace {

namespace gl = gorvane_layout;

constexpr int kKnob = 45;

const Rgba kBlack{0.07f, 0.07f, 0.075f, 1};
const Rgba kGold{0.86f, 0.7f, 0.36f, 1};
const Rgba kPale{0.94f, 0.84f, 0.61f, 1};  // the cabinet labels' colour
const Rgba kDim{0.3f, 0.28f, 0.25f, 1};
const Rgba kGreen{0.35f, 0.95f, 0.45f, 1};
const Rgba kRed{1.0f, 0.25f, 0.18f, 1};
const Rgba kBlue{0.4f, 0.72f, 1.0f, 1};

// A knob of frames images: a black cap with a gold pointer, its value arc
// lit up to the value in accent, so each image shows its own value.
Canvas knobImage(int frames, const Rgba& accent) {
  return dialStrip({.size = kKnob, .frames = frames, .radius = 14.5f,
                    .arcDots = 160, .arcRadius = 19.5f, .litDot = 1.4f, .unlitDot = 0.8f,
                    .lit = accent, .unlit = kDim, .litSlack = 1e-5f,
                    .shadowDx = 0.8f, .shadowDy = 1.6f, .shadowGrow = 0.5f,
                    .shadow = Rgba{0, 0, 0, 0.6f}, .cap = Rgba{0.16f, 0.16f, 0.17f, 1},
                    .ringWidth = 0, .ring = Rgba{},
                    .ribs = 20, .ribInnerInset = 2.5f, .ribOuterInset = 0.4f, .ribWidth = 0.7f,
                    .rib = Rgba{0.02f, 0.02f, 0.02f, 0.8f},
                    .innerCapInset = 4.0f, .innerCap = Rgba{0.55f, 0.47f, 0.3f, 1},
                    .pointerFrom = 2.5f, .pointerInset = 0.8f, .pointerWidth = 2.2f, .pointer = kBlack});
}

void lamp(Canvas& c, float cx, float cy, float r, const Rgba& color, bool lit) {
  if (lit) {
    for (int i = 3; i >= 1; --i) c.fillCircle(cx, cy, r + i * 1.1f, Rgba{color.r, color.g, color.b, 0.09f});
    c.shadedCircle(cx, cy, r, color);
  } else {
    c.shadedCircle(cx, cy, r, shade(color, 0.25f));
  }
  c.ring(cx, cy, r, 0.7f, Rgba{0, 0, 0, 0.7f});
}

// The channel button: a plate naming the channel, with its lamp.
Canvas channelImage() {
  Canvas c(50, 52);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 26.0f;
    c.roundedRect(0.5f, top + 0.5f, 49.5f, top + 25.5f, 4, Rgba{0.01f, 0.01f, 0.01f, 1});
    c.verticalGradient(1.5f, top + 1.5f, 48.5f, top + 24.5f, Rgba{0.22f, 0.21f, 0.2f, 1}, Rgba{0.1f, 0.1f, 0.1f, 1});
    lamp(c, 9, top + 13, 3.5f, s ? kRed : kGreen, true);
    drawStrokeText(c, 17, top + 9.5f, s ? "LEAD" : "CLEAN", StrokeText{7, 1.2f, 0.2f, s ? kRed : kGreen});
  }
  return c;
}

// A small lamp, dark when off.
Canvas ledImage() {
  Canvas c(8, 16);
  for (int s = 0; s < 2; ++s) {
    c.fillCircle(4, s * 8 + 4.0f, 3.8f, Rgba{0, 0, 0, 1});
    c.shadedCircle(4, s * 8 + 4.0f, 3.0f, s ? Rgba{1, 0.45f, 0.15f, 1} : Rgba{0.25f, 0.1f, 0.05f, 1});
  }
  return c;
}

// The slide switch of the three buttons at the top right. They overlap, so
// only the top 17 rows of each image are drawn; the rest stays clear.
Canvas slideImage() {
  Canvas c(50, 52);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 26.0f;
    c.roundedRect(4, top + 2, 46, top + 15, 6.5f, Rgba{0.01f, 0.01f, 0.01f, 1});
    c.roundedRect(5, top + 3, 45, top + 14, 5.5f, s ? shade(kGold, 0.55f) : Rgba{0.16f, 0.16f, 0.17f, 1});
    const float x = s ? 33.0f : 17.0f;
    c.shadedCircle(x, top + 8.5f, 5.0f, s ? kPale : Rgba{0.55f, 0.55f, 0.57f, 1});
    drawStrokeTextCentred(c, s ? 16.0f : 34.0f, top + 6.5f, s ? "ON" : "OFF",
                          StrokeText{4, 0.9f, 0.2f, s ? kPale : Rgba{0.6f, 0.6f, 0.58f, 1}});
  }
  return c;
}

// The plate of a small switch, one image's worth at top.
void switchPlate(Canvas& c, float top, int width, int height) {
  framedPlate(c, top, width, height, Rgba{0.01f, 0.01f, 0.01f, 1}, Rgba{0.24f, 0.23f, 0.22f, 1},
              Rgba{0.12f, 0.12f, 0.12f, 1});
}

// Phase: plus when normal, a lit minus when inverted.
Canvas phaseImage() {
  Canvas c(24, 70);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 35.0f;
    switchPlate(c, top, 24, 35);
    lamp(c, 12, top + 8, 3, kGold, s == 1);
    drawStrokeTextCentred(c, 12, top + 17, s ? "-" : "+", StrokeText{11, 2.0f, 0, s ? kGold : kPale});
  }
  return c;
}

// Load: a push button, raised above, pressed below. Its first columns lie
// over the bypass switch and stay clear.
Canvas loadImage() {
  Canvas c(53, 80);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 40.0f, d = s ? 1.0f : 0.0f;
    c.roundedRect(9, top + 7, 52, top + 33, 5, Rgba{0.01f, 0.01f, 0.01f, 1});
    if (s) {
      c.roundedRect(10, top + 8, 51, top + 32, 4.5f, Rgba{0.32f, 0.26f, 0.14f, 1});
      c.fillRect(12, top + 8.5f, 49, top + 10.5f, Rgba{0, 0, 0, 0.5f});
    } else {
      c.verticalGradient(10, top + 8, 51, top + 32, shade(kGold, 1.1f), shade(kGold, 0.6f));
      c.fillRect(12, top + 8.5f, 49, top + 9.5f, Rgba{1, 1, 1, 0.4f});
    }
    drawStrokeTextCentred(c, 30.5f + d * 0.5f, top + 16.5f + d, "LOAD",
                          StrokeText{7, 1.3f, 0.25f, s ? kPale : Rgba{0.1f, 0.08f, 0.04f, 1}});
  }
  return c;
}

// A cabinet's on switch: a lamp, lit when the cabinet plays.
Canvas bypassImage() {
  Canvas c(27, 80);
  for (int s = 0; s < 2; ++s) {
    const float top = s * 40.0f;
    switchPlate(c, top, 27, 40);
    lamp(c, 13.5f, top + 12, 5, kGreen, s == 1);
    drawStrokeTextCentred(c, 13.5f, top + 24, s ? "ON" : "OFF", StrokeText{5, 1.0f, 0.2f, s ? kGreen : kDim});
  }
  return c;
}

Canvas backgroundImage() {
  Canvas c(gl::kWidth, gl::kHeight);
  c.verticalGradient(0, 0, gl::kWidth, gl::kHeight, Rgba{0.13f, 0.13f, 0.135f, 1}, Rgba{0.05f, 0.05f, 0.055f, 1});
  for (int y = 1; y < gl::kHeight; y += 3)
    for (int x = (y * 3) % 4; x < gl::kWidth; x += 4) c.blend(x, y, Rgba{1, 1, 1, 1}, 0.025f);
  for (float x : {12.0f, 648.0f})
    for (float y : {12.0f, 488.0f}) smallScrew(c, x, y, Rgba{0.6f, 0.58f, 0.52f, 1});

  drawStrokeText(c, 34, 26, "GORVANE", StrokeText{30, 3.4f, 0.3f, kGold});
  drawStrokeText(c, 36, 66, "TWO-CHANNEL AMPLIFIER AND CABINETS", StrokeText{6.5f, 1.1f, 0.4f, shade(kGold, 0.8f)});

  // The amplifier's panel.
  c.roundedRect(20, 88, 640, 168, 7, Rgba{0, 0, 0, 0.6f});
  c.verticalGradient(22, 90, 638, 166, Rgba{0.62f, 0.5f, 0.27f, 1}, Rgba{0.42f, 0.33f, 0.16f, 1});
  c.fillRect(22, 90, 638, 91, Rgba{1, 1, 1, 0.35f});
  // The cabinets' panel, one half per cabinet.
  c.roundedRect(20, 180, 640, 300, 7, Rgba{0, 0, 0, 0.6f});
  c.verticalGradient(22, 182, 329, 298, Rgba{0.2f, 0.2f, 0.21f, 1}, Rgba{0.12f, 0.12f, 0.13f, 1});
  c.verticalGradient(331, 182, 638, 298, Rgba{0.2f, 0.2f, 0.21f, 1}, Rgba{0.12f, 0.12f, 0.13f, 1});

  const StrokeText amp{5.5f, 1.1f, 0.25f, Rgba{0.08f, 0.06f, 0.03f, 1}};
  const StrokeText cab{5.5f, 1.1f, 0.25f, kGold};
  for (const gl::Control& k : gl::kControls) {
    if (k.kind != gl::Kind::kKnob || !k.caption) continue;
    const float cx = (k.rect.left + k.rect.right) / 2.0f;
    const bool inAmp = k.rect.top < 170;
    c.fillCircle(cx, (k.rect.top + k.rect.bottom) / 2.0f, 21.5f, Rgba{0, 0, 0, 0.22f});
    drawStrokeTextCentred(c, cx, k.rect.bottom + 3.0f, k.caption, inAmp ? amp : cab);
  }
  // The amplifier's switches.
  drawStrokeTextCentred(c, 125, 148, "CHANNEL", amp);
  drawStrokeTextCentred(c, 162, 133, "BOOST", StrokeText{4.5f, 0.9f, 0.2f, amp.color});
  // The three slide switches at the top right, each named at its slide.
  const StrokeText top{5.5f, 1.1f, 0.3f, kGold};
  for (const gl::Control& k : gl::kControls) {
    if (k.image != gl::kSwitchPng) continue;
    drawStrokeText(c, k.rect.left - 6 - strokeTextWidth(k.caption, top), k.rect.top + 6.0f, k.caption, top);
  }
  // The cabinet sections' names and the wells of the labels.
  drawStrokeTextCentred(c, 175, 186, "CABINET 1", cab);
  drawStrokeTextCentred(c, 485, 186, "CABINET 2", cab);
  for (const CRect& r : gl::kCabLabels)
    c.roundedRect(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2, 3, Rgba{0.4f, 0.33f, 0.2f, 0.6f});

  // The grille under it all.
  c.roundedRect(20, 312, 640, 480, 9, Rgba{0, 0, 0, 0.7f});
  c.fillRect(26, 318, 634, 474, Rgba{0.1f, 0.09f, 0.08f, 1});
  for (int x = -160; x < 640; x += 6) {
    c.line(static_cast<float>(x), 474, x + 156.0f, 318, 1.0f, Rgba{0.55f, 0.45f, 0.28f, 0.18f});
    c.line(static_cast<float>(x), 318, x + 156.0f, 474, 1.0f, Rgba{0.55f, 0.45f, 0.28f, 0.12f});
  }
  c.roundedRect(255, 378, 405, 414, 6, Rgba{0.02f, 0.02f, 0.02f, 1});
  c.roundedRect(257, 380, 403, 412, 5, shade(kGold, 0.75f));
  drawStrokeTextCentred(c, 330, 388, "GORVANE", StrokeText{16, 2.2f, 0.3f, Rgba{0.08f, 0.06f, 0.03f, 1}});
  return c;
}

}  // namespace

ArtworkSet gorvaneArtwork() {
  return {"gorvane",
          {
              {"background.png", backgroundImage},
              {"knob.png", [] { return knobImage(63, kGold); }},
              {"spare_knob.png", [] { return knobImage(63, kDim); }},
              {"channel.png", channelImage},
              {"boost.png", ledImage},
              {"slide.png", slideImage},
              {"mix_knob.png", [] { return knobImage(63, kRed); }},
              {"phase.png", phaseImage},
              {"load.png", loadImage},
              {"bypass.png", bypassImage},
              {"delay_knob.png", [] { return knobImage(41, kBlue); }},
              {"high_pass_knob.png", [] { return knobImage(40, kGreen); }},
              {"low_pass_knob.png", [] { return knobImage(41, kGreen); }},
              {"pan_knob.png", [] { return knobImage(81, kPale); }},
              {"volume_knob.png", [] { return knobImage(41, kGold); }},
          }};
}

}  // namespace art
