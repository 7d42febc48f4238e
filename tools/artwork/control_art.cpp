/*
 * Draws control pictures by layering canvas shapes from back to front, so the order of the calls
 * decides what stays visible. The strip functions stack their images downwards in one canvas and
 * add the image's top to each y. Knobs and dials turn a value t of 0..1 into an angle. Plates and
 * buttons get their borders by filling a shape and then a smaller one inside it.
 */
#include "tools/artwork/control_art.h"

#include <cmath>

namespace art {

// With 31 frames, image 15 has t = 0.5 and points straight up. A strip of one frame shows t = 0,
// which also avoids dividing by zero.
Canvas knobStrip(int size, int frames, const KnobStyle& style) {
  constexpr float kPi = 3.14159265f;
  Canvas strip(size, size * frames);
  float c = size / 2.0f, radius = size * 0.36f;
  for (int i = 0; i < frames; ++i) {
    float top = static_cast<float>(i * size);
    float t = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 0;
    // Scale dots along the sweep, lit up to the value.
    for (int d = 0; d <= 10; ++d) {
      // Angles grow clockwise because y runs downwards: 0.75 pi is the lower left, and adding 1.5
      // pi ends at the lower right.
      float a = 0.75f * kPi + 1.5f * kPi * d / 10.0f;
      // The small slack keeps rounding from leaving the dot at the value itself dark.
      Rgba dot = d / 10.0f <= t + 1e-4f ? style.scale : shade(style.body, 1.6f);
      strip.fillCircle(c + std::cos(a) * size * 0.46f, top + c + std::sin(a) * size * 0.46f, size * 0.035f + 0.4f, dot);
    }
    // The shadow goes first and slightly off centre, so the body leaves only a rim of it showing.
    strip.fillCircle(c + 1, top + c + 1.5f, radius, Rgba{0, 0, 0, 0.45f});
    strip.shadedCircle(c, top + c, radius, style.body);
    strip.ring(c, top + c, radius, 1.2f, shade(style.body, 0.6f));
    float a = 0.75f * kPi + 1.5f * kPi * t;
    // At size 40 the radius is 14.4, so the pointer runs from 3.6 to 12.96 and is 2.4 wide; the
    // minimum width of 1.5 takes over below size 25.
    strip.line(c + std::cos(a) * radius * 0.25f, top + c + std::sin(a) * radius * 0.25f, c + std::cos(a) * radius * 0.9f,
               top + c + std::sin(a) * radius * 0.9f, std::max(1.5f, size * 0.06f), style.pointer);
  }
  return strip;
}

Canvas dialStrip(const DialStyle& s) {
  constexpr float kPi = 3.14159265f;
  Canvas strip(s.size, s.size * s.frames);
  const float c = s.size / 2.0f, r = s.radius;
  const float start = 0.75f * kPi, sweep = 1.5f * kPi;
  for (int i = 0; i < s.frames; ++i) {
    const float top = static_cast<float>(i * s.size);
    const float t = static_cast<float>(i) / (s.frames - 1);
    for (int d = 0; d <= s.arcDots; ++d) {
      const float u = d / static_cast<float>(s.arcDots);
      const float a = start + sweep * u;
      // Both u and t run 0..1 over the same sweep, so the last lit dot follows the pointer.
      const bool lit = u <= t + s.litSlack;
      strip.fillCircle(c + std::cos(a) * s.arcRadius, top + c + std::sin(a) * s.arcRadius, lit ? s.litDot : s.unlitDot,
                       lit ? s.lit : s.unlit);
    }
    strip.fillCircle(c + s.shadowDx, top + c + s.shadowDy, r + s.shadowGrow, s.shadow);
    strip.shadedCircle(c, top + c, r, s.cap);
    if (s.ringWidth > 0) strip.ring(c, top + c, r, s.ringWidth, s.ring);
    const float turn = start + sweep * t;
    for (int k = 0; k < s.ribs; ++k) {
      // Ribs are spaced evenly from the pointer's angle, so they turn with it. With no ribs the
      // loop is skipped and the division never happens.
      const float a = turn + k * (2 * kPi / s.ribs);
      strip.line(c + std::cos(a) * (r - s.ribInnerInset), top + c + std::sin(a) * (r - s.ribInnerInset),
                 c + std::cos(a) * (r - s.ribOuterInset), top + c + std::sin(a) * (r - s.ribOuterInset), s.ribWidth,
                 s.rib);
    }
    strip.shadedCircle(c, top + c, r - s.innerCapInset, s.innerCap);
    // Drawn after the inner cap, which would otherwise cover the part of the pointer that starts
    // inside it.
    strip.line(c + std::cos(turn) * s.pointerFrom, top + c + std::sin(turn) * s.pointerFrom,
               c + std::cos(turn) * (r - s.pointerInset), top + c + std::sin(turn) * (r - s.pointerInset),
               s.pointerWidth, s.pointer);
  }
  return strip;
}

void framedPlate(Canvas& c, float top, int width, int height, const Rgba& frame, const Rgba& upper,
                 const Rgba& lower) {
  // The outermost pixel on every side stays untouched: a plate 24 wide has its frame from 1 to 23
  // and its gradient from 2 to 22.
  c.roundedRect(1, top + 1, width - 1.0f, top + height - 1.0f, 4, frame);
  c.verticalGradient(2, top + 2, width - 2.0f, top + height - 2.0f, upper, lower);
}

Canvas toggleStrip(int width, int height, const Rgba& off, const Rgba& on) {
  Canvas strip(width, 2 * height);
  for (int state = 0; state < 2; ++state) {
    float top = static_cast<float>(state * height);
    const Rgba& face = state ? on : off;
    float r = std::min(width, height) * 0.2f;
    strip.roundedRect(0.5f, top + 0.5f, width - 0.5f, top + height - 0.5f, r, shade(face, 0.55f));
    // One pixel further in than the darker shape beneath, which remains as the outline.
    strip.roundedRect(1.5f, top + 1.5f, width - 1.5f, top + height - 1.5f, r, face);
    // The lamp: lit when on.
    float lamp = std::min(width, height) * 0.18f;
    strip.fillCircle(width / 2.0f, top + height / 2.0f, lamp, state ? Rgba{1, 0.85f, 0.3f, 1} : shade(face, 0.5f));
  }
  return strip;
}

Canvas pushButton(int width, int height, const Rgba& face) {
  Canvas b(width, height);
  float r = std::min(width, height) * 0.25f;
  b.roundedRect(0, 0, static_cast<float>(width), static_cast<float>(height), r, shade(face, 0.5f));
  // The inset leaves the darker fill as a one-pixel border, on which the highlight bar never
  // touches.
  b.roundedRect(1, 1, width - 1.0f, height - 1.0f, r, face);
  b.line(width * 0.3f, height * 0.5f, width * 0.7f, height * 0.5f, 1.5f, shade(face, 1.8f));
  return b;
}

void smallScrew(Canvas& c, float cx, float cy, const Rgba& head) {
  c.fillCircle(cx + 0.6f, cy + 0.8f, 4.5f, Rgba{0, 0, 0, 0.5f});
  c.shadedCircle(cx, cy, 4.0f, head);
  c.line(cx - 2.7f, cy - 1.0f, cx + 2.7f, cy + 1.0f, 1.0f, Rgba{0.2f, 0.18f, 0.16f, 1});
}

Canvas panel(int width, int height, const Rgba& base) {
  Canvas p(width, height);
  p.verticalGradient(0, 0, static_cast<float>(width), static_cast<float>(height), shade(base, 1.3f), shade(base, 0.7f));
  // Fine horizontal brushing, fixed pattern so the image is reproducible.
  for (int y = 0; y < height; y += 3) p.fillRect(0, static_cast<float>(y), static_cast<float>(width), y + 1.0f, Rgba{1, 1, 1, 0.04f});
  // The edge rows come after the brushing, so its stripe on row 0 lies under the light edge.
  p.fillRect(0, 0, static_cast<float>(width), 1, shade(base, 1.6f));
  p.fillRect(0, height - 1.0f, static_cast<float>(width), static_cast<float>(height), shade(base, 0.4f));
  return p;
}

Canvas textBox(int width, int height) {
  Canvas b(width, height);
  b.fillRect(0, 0, static_cast<float>(width), static_cast<float>(height), Rgba{0.55f, 0.55f, 0.58f, 1});
  b.fillRect(1, 1, width - 1.0f, height - 1.0f, Rgba{0.08f, 0.08f, 0.1f, 1});
  return b;
}

}  // namespace art
