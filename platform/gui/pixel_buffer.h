// A 32-bit pixel image (0xAARRGGBB words, straight alpha) and the blending
// the renderer uses. Portable: no platform code draws into it directly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/gui_color.h"
#include "platform/gui/gui_geometry.h"

class PixelBuffer {
 public:
  PixelBuffer() = default;
  PixelBuffer(int width, int height, std::uint32_t fill = 0);

  void resize(int width, int height, std::uint32_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  CRect bounds() const { return {0, 0, width_, height_}; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }

  std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
  void setPixel(int x, int y, std::uint32_t p) { row(y)[x] = p; }
  std::uint32_t* data() { return pixels_.data(); }
  const std::uint32_t* data() const { return pixels_.data(); }

  bool operator==(const PixelBuffer&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// Source-over blending of one straight-alpha pixel onto another; coverage
// (0..255) scales the source alpha, as for anti-aliased text.
std::uint32_t blendPixel(std::uint32_t dst, std::uint32_t src, unsigned coverage = 255);
