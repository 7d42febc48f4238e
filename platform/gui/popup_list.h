// The list an option menu opens: its entries, the highlighted one, where it
// lies and how it looks. The frame routes the pointer to it while it is
// open and a platform window shows its pixels. UI thread.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/gui_geometry.h"
#include "platform/gui/pixel_buffer.h"

class COptionMenu;

class PopupList {
 public:
  // Opens below the menu's rectangle (frame coordinates).
  explicit PopupList(COptionMenu& menu);

  COptionMenu& menu() const { return menu_; }
  const CRect& bounds() const { return bounds_; }
  int entryCount() const { return static_cast<int>(entries_.size()); }
  // Entry under a frame point, or -1.
  int entryAt(const CPoint& where) const;
  // Frame rectangle of one entry.
  CRect entryRect(int index) const;

  int highlight() const { return highlight_; }
  void setHighlight(int index);

  bool isDirty() const { return dirty_; }
  const PixelBuffer& render();

 private:
  COptionMenu& menu_;
  std::vector<std::string> entries_;
  int font_;
  int entryHeight_;
  int highlight_;
  CRect bounds_;
  PixelBuffer pixels_;
  bool dirty_ = true;
};
