/*
 * Lays out an option menu's list and draws it into a cached image. The constructor copies the
 * entries and fixes the size, so entries added to the menu later do not appear. entryAt and
 * entryRect convert between frame points and rows, and render draws again only after setHighlight
 * has changed the row.
 */
#include "platform/gui/popup_list.h"

#include <algorithm>

#include "platform/gui/c_draw_context.h"
#include "platform/gui/c_option_menu.h"
#include "platform/gui/font_table.h"

namespace {
constexpr int kPadding = 6;
constexpr CColor kListBack{250, 250, 250, 255};
constexpr CColor kListText{20, 20, 20, 255};
constexpr CColor kHighlightBack{52, 101, 164, 255};
constexpr CColor kHighlightText{255, 255, 255, 255};
constexpr CColor kListFrame{90, 90, 90, 255};
}  // namespace

PopupList::PopupList(COptionMenu& menu) : menu_(menu), font_(menu.getFont()), highlight_(menu.getCurrent()) {
  for (int i = 0; i < menu.getNbEntries(); ++i) entries_.push_back(menu.getEntry(i));
  entryHeight_ = fontTableEntry(font_).size + kPadding;
  int width = menu.getViewSize().width();
  for (const std::string& e : entries_) width = std::max(width, text::lineWidth(font_, e) + 2 * kPadding);
  const CRect& m = menu.getViewSize();
  // The 2 is one frame pixel above and one below the rows: three rows of 18 give 56. An empty menu
  // still gets the height of one row.
  bounds_ = CRect::fromSize(m.left, m.bottom, width, std::max(1, entryCount()) * entryHeight_ + 2);
}

int PopupList::entryAt(const CPoint& where) const {
  if (!bounds_.pointInside(where)) return -1;
  // On the top frame line this is -1 divided by the row height, which truncates to row 0. The
  // bottom frame line gives entryCount() and so -1.
  int i = (where.v - bounds_.top - 1) / entryHeight_;
  return (i >= 0 && i < entryCount()) ? i : -1;
}

CRect PopupList::entryRect(int index) const {
  return CRect::fromSize(bounds_.left + 1, bounds_.top + 1 + index * entryHeight_, bounds_.width() - 2, entryHeight_);
}

void PopupList::setHighlight(int index) {
  if (index == highlight_) return;
  highlight_ = index;
  dirty_ = true;
}

const PixelBuffer& PopupList::render() {
  if (!dirty_ && !pixels_.empty()) return pixels_;
  pixels_.resize(bounds_.width(), bounds_.height(), kListBack.toPixel());
  CDrawContext context(pixels_);
  context.setFont(font_);
  for (int i = 0; i < entryCount(); ++i) {
    // Rows are in frame coordinates, but the image starts at 0, 0.
    CRect r = entryRect(i).offset(-bounds_.left, -bounds_.top);
    bool lit = i == highlight_;
    context.setFillColor(lit ? kHighlightBack : kListBack);
    context.fillRect(r);
    context.setFontColor(lit ? kHighlightText : kListText);
    context.drawString(entries_[i], CRect(r).inset(kPadding, 0), false, kLeftText);
  }
  context.setFrameColor(kListFrame);
  context.drawRect(pixels_.bounds());
  dirty_ = false;
  return pixels_;
}
