/*
 * Sizes and fills the pixel storage, and blends one straight-alpha pixel over another in integer
 * arithmetic.
 */
#include "platform/gui/pixel_buffer.h"

PixelBuffer::PixelBuffer(int width, int height, std::uint32_t fill) { resize(width, height, fill); }

void PixelBuffer::resize(int width, int height, std::uint32_t fill) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  pixels_.assign(static_cast<std::size_t>(width_) * height_, fill);
}

std::uint32_t blendPixel(std::uint32_t dst, std::uint32_t src, unsigned coverage) {
  // Alpha 128 at coverage 128 gives (16384 + 127) / 255 = 64.
  unsigned sa = ((src >> 24) * coverage + 127) / 255;
  if (sa == 0) return dst;
  if (sa == 255) return src | 0xff000000u;
  unsigned da = dst >> 24;
  // Result alpha and colour of "source over destination" with straight alpha.
  unsigned oa = sa + (da * (255 - sa) + 127) / 255;
  auto channel = [&](int shift) {
    unsigned s = (src >> shift) & 0xff;
    unsigned d = (dst >> shift) & 0xff;
    // Both terms carry the same factor of 255, which the division by oa * 255 removes. White with
    // sa 128 over opaque black gives oa 255 and a channel of 128.
    unsigned num = s * sa * 255 + d * da * (255 - sa);
    unsigned den = oa * 255;
    return (num + den / 2) / den;
  };
  return (oa << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}
