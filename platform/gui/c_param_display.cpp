/*
 * Draws in two layers, the box first and the text over it, both steered by style_ bits. An image
 * replaces fill and frame alike; without one, transparent_ drops only the fill. The text comes
 * from the virtual displayText, so a subclass can change what is shown without drawing code of its
 * own.
 */
#include "platform/gui/c_param_display.h"

#include <cstdio>

#include "platform/gui/c_bitmap.h"
#include "platform/gui/c_draw_context.h"

namespace {
// Left and right text keep this distance from the box's edge.
constexpr int kTextInset = 2;
}  // namespace

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, long style)
    : CControl(size, nullptr, 0, background), style_(style) {
  setMouseEnabled(false);  // shows, never edits
}

std::string CParamDisplay::displayText() const {
  char text[256] = {0};
  if (convert_) convert_(value_, text);
  else std::snprintf(text, sizeof text, "%2.3f", static_cast<double>(value_));
  // Ends the string even if the converter filled all 256 bytes.
  text[255] = 0;
  return text;
}

void CParamDisplay::drawBox(CDrawContext* context) {
  if (background_) {
    background_->draw(context, size_);
    return;
  }
  if (!transparent_) {
    context->setFillColor(backColor_);
    context->fillRect(size_);
  }
  if (!(style_ & kNoFrame)) {
    context->setLineWidth(1);
    context->setFrameColor(frameColor_);
    context->drawRect(size_);
  }
}

void CParamDisplay::drawText(CDrawContext* context, const std::string& text) {
  if (style_ & kNoTextStyle) return;
  CRect box = size_;
  if (align_ != kCenterText) box.inset(kTextInset, 0);
  context->setFont(font_);
  context->setFontColor(fontColor_);
  context->drawString(text, box, false, align_);
}

void CParamDisplay::draw(CDrawContext* context) {
  if (!(style_ & kNoDrawStyle)) {
    drawBox(context);
    drawText(context, displayText());
  }
  // Cleared even when kNoDrawStyle skipped the drawing, or the view would stay dirty.
  setDirty(false);
}
