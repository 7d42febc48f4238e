// An RGBA drawing surface for the artwork: shapes with soft (anti-aliased)
// edges, drawn in floating point, blended source-over.
#pragma once

#include <cstdint>
#include <vector>

namespace art {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;  // 0..1
};

Rgba mix(const Rgba& a, const Rgba& b, float t);
Rgba shade(const Rgba& c, float factor);  // factor > 1 lightens, < 1 darkens

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

  int width() const { return width_; }
  int height() const { return height_; }

  // Blends color with coverage 0..1 into pixel x, y (ignored outside).
  void blend(int x, int y, const Rgba& color, float coverage = 1.0f);
  void fillRect(float left, float top, float right, float bottom, const Rgba& color);
  void verticalGradient(float left, float top, float right, float bottom, const Rgba& from, const Rgba& to);
  void fillCircle(float cx, float cy, float radius, const Rgba& color);
  // Circle filled with a light from the upper left.
  void shadedCircle(float cx, float cy, float radius, const Rgba& color);
  void ring(float cx, float cy, float radius, float width, const Rgba& color);
  void line(float x0, float y0, float x1, float y1, float width, const Rgba& color);
  void roundedRect(float left, float top, float right, float bottom, float radius, const Rgba& color);

  // Copies another canvas with its top left at x, y.
  void paste(const Canvas& other, int x, int y);

  // 0xAARRGGBB words, straight alpha.
  std::vector<std::uint32_t> pixels() const;

 private:
  template <typename Coverage>
  void shape(float left, float top, float right, float bottom, const Rgba& color, Coverage coverage);

  int width_;
  int height_;
  std::vector<Rgba> data_;
};

}  // namespace art
