// An image shown by views: loaded from the library's embedded PNG resource
// of its id, else from its bitmap resource, or made in memory. UI thread.
#pragma once

#include "platform/gui/c_reference_counter.h"
#include "platform/gui/gui_geometry.h"
#include "platform/gui/pixel_buffer.h"

class CDrawContext;

class CBitmap : public CReferenceCounter {
 public:
  explicit CBitmap(int resourceId);
  CBitmap(int width, int height);  // transparent, for drawing into
  explicit CBitmap(PixelBuffer pixels);

  int getWidth() const { return pixels_.width(); }
  int getHeight() const { return pixels_.height(); }
  int getResourceId() const { return resourceId_; }
  bool isLoaded() const { return !pixels_.empty(); }
  const PixelBuffer& pixels() const { return pixels_; }
  PixelBuffer& pixels() { return pixels_; }

  // Draws the part of the image that starts at offset into rect, blended by
  // the image's alpha. Only pixels inside the image, the rect and the
  // context's clip are touched: an offset past the image draws nothing.
  void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = {});
  // The same with the image's alpha scaled by alpha (0..255).
  void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, unsigned alpha);

 private:
  ~CBitmap() override = default;

  int resourceId_ = -1;
  PixelBuffer pixels_;
};
