/*
 * Fills a pixel buffer from a resource, a size or a ready buffer, and blends it into a context's
 * target. Both draw methods share one path, which settles all clipping before the pixel loop
 * starts.
 */
#include "platform/gui/c_bitmap.h"

#include <utility>

#include "platform/gui/c_draw_context.h"
#include "platform/gui/png_decoder.h"
#include "platform/gui/resource_lookup.h"

CBitmap::CBitmap(int resourceId) : resourceId_(resourceId) {
  // Bitmap resources are stored PNG-encoded as well: one decoder serves both.
  for (ResourceKind kind : {ResourceKind::kPng, ResourceKind::kBitmap}) {
    const ResourceBlob* blob = findResource(kind, resourceId);
    // A resource that is missing or does not decode under one kind lets the loop try the next.
    if (blob && decodePng(blob->data, blob->size, pixels_)) return;
  }
}

CBitmap::CBitmap(int width, int height) : pixels_(width, height, 0) {}

CBitmap::CBitmap(PixelBuffer pixels) : pixels_(std::move(pixels)) {}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  drawAlphaBlend(context, rect, offset, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, unsigned alpha) {
  if (!context || !isLoaded()) return;
  PixelBuffer& target = context->target();
  // The image placed so that its pixel at offset lands on the rect's corner.
  CRect image(rect.left - offset.h, rect.top - offset.v, rect.left - offset.h + getWidth(),
              rect.top - offset.v + getHeight());
  CRect area = rect;
  area.bound(image).bound(context->getClipRect()).bound(target.bounds());
  if (area.isEmpty()) return;
  for (int y = area.top; y < area.bottom; ++y) {
    // Shifted by image.left so that one x serves both rows: with rect.left 10 and offset.h 4,
    // image.left is 6 and target column 10 reads source column 4.
    const std::uint32_t* src = pixels_.row(y - image.top) - image.left;
    std::uint32_t* dst = target.row(y);
    for (int x = area.left; x < area.right; ++x) dst[x] = blendPixel(dst[x], src[x], alpha);
  }
}
