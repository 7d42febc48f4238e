// The cabinet name label of Gorvane's editor: a filled box with a frame and
// one line of text, and a drop target. While something is dragged over it
// the frame is two pixels wide; a dropped file or text becomes its text
// (a drop loads nothing and changes no parameter).
#pragma once

#include <cstddef>

#include "platform/gui/c_param_display.h"

class CLabel : public CParamDisplay {
 public:
  static constexpr std::size_t kTextSize = 256;  // 255 characters and a terminator

  // text may be null (empty); at most 255 characters are taken.
  CLabel(const CRect& size, const char* text);

  void draw(CDrawContext* context) override;
  bool onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
  void onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
  void onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;

  // The editor's cabinet refresh: at most 255 characters; null changes
  // nothing.
  void setText(const char* text);
  const char* getText() const { return text; }
  bool isDragHover() const { return dragHover; }

 protected:
  std::string displayText() const override { return text; }

 private:
  // Up to 255 bytes of data, ending early at a zero byte, then terminated.
  void take(const char* data, std::size_t size);

  char text[kTextSize] = {};
  bool dragHover = false;
};
