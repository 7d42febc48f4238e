/*
 * Blends spans, points and text into a borrowed pixel buffer. Rectangles and wide lines come down
 * to blendSpan, which cuts each span to the clip, and the clip itself is kept within the target.
 * Outlines and lines borrow the fill colour for their work and put it back at the end.
 */
#include "platform/gui/c_draw_context.h"

#include <cstdlib>

CDrawContext::CDrawContext(PixelBuffer& target, CFrame* frame) : target_(target), frame_(frame) { resetClipRect(); }

void CDrawContext::setClipRect(const CRect& clip) {
  clip_ = clip;
  // Keeps the clip inside the buffer: blendSpan and drawPoint check only against the clip before
  // they index a row.
  clip_.bound(target_.bounds());
}

void CDrawContext::resetClipRect() { clip_ = target_.bounds(); }

void CDrawContext::setFont(int fontIndex, int /*size*/, int /*style*/) {
  font_ = (fontIndex >= 0 && fontIndex < kNumStandardFonts) ? fontIndex : kNormalFont;
}

void CDrawContext::blendSpan(int y, int x0, int x1, CColor color) {
  if (y < clip_.top || y >= clip_.bottom) return;
  if (x0 < clip_.left) x0 = clip_.left;
  if (x1 > clip_.right) x1 = clip_.right;
  std::uint32_t src = color.toPixel();
  std::uint32_t* row = target_.row(y);
  for (int x = x0; x < x1; ++x) row[x] = blendPixel(row[x], src);
}

void CDrawContext::fillRect(const CRect& rect) {
  CRect r = rect;
  r.bound(clip_);
  for (int y = r.top; y < r.bottom; ++y) blendSpan(y, r.left, r.right, fill_);
}

void CDrawContext::drawRect(const CRect& rect) {
  if (rect.isEmpty()) return;
  int w = lineWidth_;
  CColor saved = fill_;
  fill_ = frameColor_;
  // Four bands that do not overlap, so translucent frames blend once.
  fillRect({rect.left, rect.top, rect.right, std::min(rect.top + w, rect.bottom)});
  // A 10 by 10 rectangle with width 2 gets rows 0..2 and 8..10 in full, and sides over rows 2..8.
  // When top and bottom bands would meet, the branch below fills what is left: at height 3, row 2
  // alone.
  if (rect.bottom - w > rect.top + w) {
    fillRect({rect.left, rect.bottom - w, rect.right, rect.bottom});
    fillRect({rect.left, rect.top + w, std::min(rect.left + w, rect.right), rect.bottom - w});
    fillRect({std::max(rect.right - w, rect.left + w), rect.top + w, rect.right, rect.bottom - w});
  } else if (rect.bottom > rect.top + w) {
    fillRect({rect.left, rect.top + w, rect.right, rect.bottom});
  }
  fill_ = saved;
}

void CDrawContext::drawPoint(const CPoint& p, CColor color) {
  if (!clip_.pointInside(p)) return;
  std::uint32_t& d = target_.row(p.v)[p.h];
  d = blendPixel(d, color.toPixel());
}

void CDrawContext::lineTo(const CPoint& to) {
  // Bresenham; a wider line is drawn as a square pen along the path.
  int x0 = pen_.h, y0 = pen_.v;
  int dx = std::abs(to.h - x0), sx = x0 < to.h ? 1 : -1;
  int dy = -std::abs(to.v - y0), sy = y0 < to.v ? 1 : -1;
  int err = dx + dy;
  // An odd width centres the pen on the path: width 3 covers x0 − 1 to x0 + 1. An even one leans
  // right and down: width 2 covers x0 and x0 + 1.
  int half = (lineWidth_ - 1) / 2;
  CColor saved = fill_;
  fill_ = frameColor_;
  for (;;) {
    if (lineWidth_ == 1) drawPoint({x0, y0}, frameColor_);
    else fillRect({x0 - half, y0 - half, x0 - half + lineWidth_, y0 - half + lineWidth_});
    // Tested after drawing, so the end point is painted too and a line of zero length still leaves
    // a dot.
    if (x0 == to.h && y0 == to.v) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  fill_ = saved;
  // The next lineTo continues from here, which lets calls chain into a polyline.
  pen_ = to;
}

void CDrawContext::drawString(std::string_view text, const CRect& rect, bool opaque, CHoriTxtAlign align) {
  if (opaque) fillRect(rect);
  text::drawLine(target_, clip_, font_, fontColor_, text, rect, align);
}

int CDrawContext::getStringWidth(std::string_view text) const { return text::lineWidth(font_, text); }
