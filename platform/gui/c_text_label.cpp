/*
 * Holds its own copy of the text, stores null as empty, and turns dirty only for a different text.
 */
#include "platform/gui/c_text_label.h"

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, long style)
    : CParamDisplay(size, background, style), text_(text ? text : "") {}

void CTextLabel::setText(const char* text) {
  std::string_view next = text ? text : "";
  if (next == text_) return;
  text_ = next;
  setDirty(true);
}
