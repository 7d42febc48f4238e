/*
 * Converts the renderer's 32-bit pixels to the channel layout of an XImage, copying whole rows
 * when the layouts agree and rebuilding each pixel from the masks when they do not.
 */
#include "platform/gui/x11/x11_pixel_transfer.h"

#include <cstring>

namespace {

int shiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

int bitsOf(unsigned long mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += mask & 1;
  return n;
}

// Example for the 5-bit red mask 0xf800: 255 >> 3 gives 31, and shifted up by 11 that is 0xf800.
// Channels wider than 8 bits shift the value up first instead.
unsigned long scaleChannel(unsigned value8, unsigned long mask) {
  int bits = bitsOf(mask);
  unsigned long v = bits >= 8 ? (static_cast<unsigned long>(value8) << (bits - 8)) : (value8 >> (8 - bits));
  return (v << shiftOf(mask)) & mask;
}

}  // namespace

void copyToXImage(const PixelBuffer& pixels, const CRect& area, XImage& image) {
  CRect r = area;
  // The row copy and the pixel loop below rely on these bounds and do not check again.
  r.bound(pixels.bounds()).bound(CRect(0, 0, image.width, image.height));
  if (r.isEmpty()) return;
  // The usual layout of 24-bit TrueColor: the renderer's words as they are.
  bool direct = image.bits_per_pixel == 32 && image.red_mask == 0xff0000 && image.green_mask == 0xff00 &&
                image.blue_mask == 0xff && image.byte_order == LSBFirst;
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint32_t* src = pixels.row(y);
    if (direct) {
      std::memcpy(image.data + static_cast<long>(y) * image.bytes_per_line + r.left * 4, src + r.left,
                  static_cast<std::size_t>(r.width()) * 4);
      continue;
    }
    for (int x = r.left; x < r.right; ++x) {
      std::uint32_t p = src[x];
      unsigned long v = scaleChannel((p >> 16) & 0xff, image.red_mask) |
                        scaleChannel((p >> 8) & 0xff, image.green_mask) | scaleChannel(p & 0xff, image.blue_mask);
      XPutPixel(&image, x, y, v);
    }
  }
}
