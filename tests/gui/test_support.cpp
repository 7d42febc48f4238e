/*
 * Computes the pixels a view should show by cropping its background and blending the image over
 * it, keeping the background wherever the offset leads outside the image.
 */
#include "test_support.h"

PixelBuffer expectedComposite(const PixelBuffer& background, const CRect& viewRect, const PixelBuffer& image,
                              const CPoint& offset) {
  PixelBuffer out = crop(background, viewRect);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      int sx = x + offset.h, sy = y + offset.v;
      if (sx < 0 || sy < 0 || sx >= image.width() || sy >= image.height()) continue;
      out.setPixel(x, y, blendPixel(out.pixel(x, y), image.pixel(sx, sy)));
    }
  return out;
}
