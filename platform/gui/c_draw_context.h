// The software renderer views draw with: filled and framed rectangles,
// lines, text and (through CBitmap) images, all cut to a clip rectangle.
// Works on any PixelBuffer, so the same drawing serves every platform.
// UI thread only.
#pragma once

#include <string_view>

#include "platform/gui/font_table.h"
#include "platform/gui/gui_color.h"
#include "platform/gui/gui_geometry.h"
#include "platform/gui/pixel_buffer.h"
#include "platform/gui/text_renderer.h"

class CFrame;

class CDrawContext {
 public:
  explicit CDrawContext(PixelBuffer& target, CFrame* frame = nullptr);

  PixelBuffer& target() { return target_; }
  CFrame* getFrame() const { return frame_; }

  // Views inside containers would add this; a frame's views lie flat, so it
  // stays (0, 0) there. Kept for views that follow the convention.
  CPoint offset;

  void setClipRect(const CRect& clip);
  void resetClipRect();
  const CRect& getClipRect() const { return clip_; }

  void setFillColor(CColor c) { fill_ = c; }
  CColor getFillColor() const { return fill_; }
  void setFrameColor(CColor c) { frameColor_ = c; }
  CColor getFrameColor() const { return frameColor_; }
  void setFontColor(CColor c) { fontColor_ = c; }
  CColor getFontColor() const { return fontColor_; }
  void setLineWidth(int width) { lineWidth_ = width < 1 ? 1 : width; }
  int getLineWidth() const { return lineWidth_; }
  // The size argument is kept for callers of the usual signature; the
  // table's size for the index is what is drawn.
  void setFont(int fontIndex, int size = 0, int style = 0);
  int getFont() const { return font_; }

  void fillRect(const CRect& rect);
  // Outline of line width pixels, lying inside rect.
  void drawRect(const CRect& rect);
  void moveTo(const CPoint& p) { pen_ = p; }
  void lineTo(const CPoint& p);
  void drawPoint(const CPoint& p, CColor color);

  // One line of text in rect, vertically centred; opaque fills rect with
  // the fill colour first.
  void drawString(std::string_view text, const CRect& rect, bool opaque = false,
                  CHoriTxtAlign align = kCenterText);
  int getStringWidth(std::string_view text) const;

 private:
  void blendSpan(int y, int x0, int x1, CColor color);

  PixelBuffer& target_;
  CFrame* frame_;
  CRect clip_;
  CColor fill_ = kWhiteCColor;
  CColor frameColor_ = kBlackCColor;
  CColor fontColor_ = kBlackCColor;
  int lineWidth_ = 1;
  int font_ = kNormalFont;
  CPoint pen_;
};
