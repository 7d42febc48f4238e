/*
 * Keeps one line of text in a fixed buffer and draws it in a framed box. The constructor, setText
 * and a drop pass through the same bounded copy and then mark the view dirty; draw clears that
 * mark once it has painted. Drag enter and leave only switch the cursor and the hover flag, which
 * draw turns into the frame's width.
 */
#include "gorvane/c_label.h"

#include <cstring>

#include "platform/gui/c_drag_container.h"
#include "platform/gui/c_draw_context.h"
#include "platform/gui/c_frame.h"

CLabel::CLabel(const CRect& size, const char* initial) : CParamDisplay(size) {
  if (initial) take(initial, std::strlen(initial));
  setDirty(true);
}

void CLabel::take(const char* data, std::size_t size) {
  std::size_t n = 0;
  while (n < size && n < kTextSize - 1 && data[n] != 0) ++n;
  // n is at most 255 here, so the terminator always fits: 300 bytes without a zero give n = 255
  // and end at text[255].
  std::memcpy(text, data, n);
  text[n] = 0;
}

void CLabel::setText(const char* newText) {
  if (!newText) return;
  take(newText, std::strlen(newText));
  setDirty(true);
}

void CLabel::draw(CDrawContext* context) {
  context->setFillColor(backColor_);
  context->fillRect(size_);
  context->setLineWidth(dragHover ? 2 : 1);
  context->setFrameColor(fontColor_);
  context->drawRect(size_);
  context->setFont(font_);
  context->setFontColor(fontColor_);
  context->drawString(text, CRect(size_.left + 1, size_.top, size_.right, size_.bottom), false, kLeftText);
  setDirty(false);
}

bool CLabel::onDrop(CDrawContext* /*context*/, CDragContainer* drag, const CPoint& /*where*/) {
  long size = 0, type = CDragContainer::kUnknown;
  const char* first = drag ? drag->first(size, type) : nullptr;
  // Only what names a file or is text can be shown.
  if (first && size >= 0 && (type == CDragContainer::kFile || type == CDragContainer::kText)) {
    // The check for a negative size has to come before this cast, which would turn -1 into a huge
    // count.
    take(first, static_cast<std::size_t>(size));
    setDirty(true);
  }
  return true;
}

void CLabel::onDragEnter(CDrawContext* /*context*/, CDragContainer* /*drag*/, const CPoint& /*where*/) {
  if (frame_) frame_->setCursor(kCursorCopy);
  dragHover = true;
  setDirty(true);
}

void CLabel::onDragLeave(CDrawContext* /*context*/, CDragContainer* /*drag*/, const CPoint& /*where*/) {
  if (frame_) frame_->setCursor(kCursorNotAllowed);
  dragHover = false;
  setDirty(true);
}
