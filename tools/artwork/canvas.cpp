/*
 * Draws shapes into a grid of floating-point colours with straight alpha and turns them into 8-bit
 * words at the end. Rectangles, circles, rings, lines and rounded rectangles each supply an inside
 * test to shape(), which samples it and passes the share of hits to blend(). Gradients, shaded
 * circles and pasted canvases call blend() themselves, so clipping and alpha arithmetic live in
 * that one place. Rounding waits until pixels(), so many faint layers can build up without losing
 * precision.
 */
#include "tools/artwork/canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

// Alpha is mixed like the colour channels. t is not clamped, so a value outside 0..1 extrapolates
// beyond the two colours.
Rgba mix(const Rgba& a, const Rgba& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba shade(const Rgba& c, float f) {
  // Lightening moves a channel towards 1 by f - 1, darkening multiplies it. For 0.2, a factor of
  // 1.6 gives 0.2 + 0.8 * 0.6 = 0.68 and 0.5 gives 0.1; a factor of 2 or more gives white. Alpha
  // stays as it was.
  auto ch = [f](float v) { return std::clamp(f >= 1 ? v + (1 - v) * (f - 1) : v * f, 0.0f, 1.0f); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), data_(static_cast<std::size_t>(width) * height, fill) {}

void Canvas::blend(int x, int y, const Rgba& c, float coverage) {
  // Callers may pass positions off the canvas; this test keeps the index below within data_.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (sa <= 0) return;
  Rgba& d = data_[static_cast<std::size_t>(y) * width_ + x];
  // Half-opaque paint over a half-opaque pixel gives 0.5 + 0.5 * 0.5 = 0.75. The channels are
  // weighted by alpha and divided by this sum, because the pixel is stored with straight, not
  // premultiplied, alpha.
  float oa = sa + d.a * (1 - sa);
  if (oa <= 0) return;
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
  d.a = oa;
}

// Coverage by 4x4 samples per pixel: soft edges without a rasteriser.
template <typename Coverage>
void Canvas::shape(float left, float top, float right, float bottom, const Rgba& color, Coverage inside) {
  // Rounding outwards takes in pixels the shape only partly covers, and clipping to the canvas
  // saves sampling what blend() would drop.
  int x0 = std::max(0, static_cast<int>(std::floor(left))), x1 = std::min(width_, static_cast<int>(std::ceil(right)));
  int y0 = std::max(0, static_cast<int>(std::floor(top))), y1 = std::min(height_, static_cast<int>(std::ceil(bottom)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel in both directions. A rectangle
      // starting at x = 0.5 catches 8 of the 16 in column 0, so that column gets half coverage.
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) ? 1 : 0;
      if (hits) blend(x, y, color, hits / 16.0f);
    }
}

void Canvas::fillRect(float l, float t, float r, float b, const Rgba& color) {
  // The right and bottom edges are excluded, so two rectangles that share an edge never claim the
  // same sample.
  shape(l, t, r, b, color, [&](float x, float y) { return x >= l && x < r && y >= t && y < b; });
}

void Canvas::verticalGradient(float l, float t, float r, float b, const Rgba& from, const Rgba& to) {
  // Works on whole pixels: the edges are truncated and get no soft border, unlike those of
  // fillRect.
  for (int y = std::max(0, static_cast<int>(t)); y < std::min(height_, static_cast<int>(b)); ++y) {
    // Dividing by the height less one lets the last row reach the end colour: with rows 0 to 9,
    // row 9 gives 9 / 9 = 1. A height of one pixel or less takes the first colour, which avoids
    // dividing by zero.
    Rgba c = mix(from, to, b - t > 1 ? (y - t) / (b - t - 1) : 0);
    for (int x = std::max(0, static_cast<int>(l)); x < std::min(width_, static_cast<int>(r)); ++x) blend(x, y, c);
  }
}

void Canvas::fillCircle(float cx, float cy, float radius, const Rgba& color) {
  shape(cx - radius, cy - radius, cx + radius, cy + radius, color,
        [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; });
}

void Canvas::shadedCircle(float cx, float cy, float radius, const Rgba& color) {
  int x0 = std::max(0, static_cast<int>(cx - radius)), x1 = std::min(width_, static_cast<int>(cx + radius + 1));
  int y0 = std::max(0, static_cast<int>(cy - radius)), y1 = std::min(height_, static_cast<int>(cy + radius + 1));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          float px = x + (sx + 0.5f) / 4 - cx, py = y + (sy + 0.5f) / 4 - cy;
          hits += px * px + py * py <= radius * radius ? 1 : 0;
        }
      if (!hits) continue;
      // Light falls with the distance from a point half a radius left of and above the centre,
      // taken at the pixel's middle. The factor is 1.25 at that point, about 0.93 at the centre
      // and about 0.48 at the lower right rim.
      float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
      float light = 1.25f - 0.45f * std::sqrt(std::max(0.0f, (dx + 0.5f) * (dx + 0.5f) + (dy + 0.5f) * (dy + 0.5f)));
      blend(x, y, shade(color, light), hits / 16.0f);
    }
}

void Canvas::ring(float cx, float cy, float radius, float w, const Rgba& color) {
  // The width is taken off the inside, so a ring never reaches beyond its radius and can outline a
  // circle of the same size.
  float inner = radius - w;
  shape(cx - radius, cy - radius, cx + radius, cy + radius, color, [&](float x, float y) {
    float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d <= radius * radius && d >= inner * inner;
  });
}

void Canvas::line(float x0, float y0, float x1, float y1, float w, const Rgba& color) {
  float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  float half = w / 2;
  // The bounds are padded by the full width, though the stroke reaches only half of it, so the
  // round ends are not cut off.
  shape(std::min(x0, x1) - w, std::min(y0, y1) - w, std::max(x0, x1) + w, std::max(y0, y1) + w, color,
        [&](float x, float y) {
          // t is the nearest point along the segment. Clamping it to the ends gives round caps,
          // and a segment of no length becomes a dot w across.
          float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0;
          float px = x0 + t * dx - x, py = y0 + t * dy - y;
          return px * px + py * py <= half * half;
        });
}

void Canvas::roundedRect(float l, float t, float r, float b, float rad, const Rgba& color) {
  shape(l, t, r, b, color, [&](float x, float y) {
    if (x < l || x >= r || y < t || y >= b) return false;
    // Finds the nearest point of the rectangle shrunk by rad; only samples near a corner can be
    // farther away than rad. The radius must not exceed half of either side, since std::clamp
    // needs its lower bound at or below the upper.
    float cx = std::clamp(x, l + rad, r - rad), cy = std::clamp(y, t + rad, b - rad);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad;
  });
}

void Canvas::paste(const Canvas& other, int x, int y) {
  for (int j = 0; j < other.height_; ++j)
    for (int i = 0; i < other.width_; ++i) {
      const Rgba& c = other.data_[static_cast<std::size_t>(j) * other.width_ + i];
      // Goes through blend(), so clear pixels leave what is underneath, and parts beyond the edge
      // are dropped.
      blend(x + i, y + j, c);
    }
}

std::vector<std::uint32_t> Canvas::pixels() const {
  std::vector<std::uint32_t> out(data_.size());
  // Clamping first keeps each channel within 8 bits, so none spills into its neighbour when
  // shifted; 0.5 becomes 128.
  auto q = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (std::size_t i = 0; i < data_.size(); ++i) {
    const Rgba& c = data_[i];
    out[i] = (q(c.a) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
  }
  return out;
}

}  // namespace art
