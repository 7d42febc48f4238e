// A control that shows its value (or, in subclasses, a text) on a
// background image or a filled box with a frame.
#pragma once

#include <string>

#include "platform/gui/c_control.h"
#include "platform/gui/font_table.h"
#include "platform/gui/gui_color.h"
#include "platform/gui/text_renderer.h"

enum CParamDisplayStyle {
  kNoDrawStyle = 1 << 0,  // draws nothing
  kNoFrame = 1 << 1,      // no frame around the box
  kNoTextStyle = 1 << 2,  // the box alone
};

class CParamDisplay : public CControl {
 public:
  using StringConvert = void (*)(float value, char* text);  // text holds 256 bytes

  explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);

  void draw(CDrawContext* context) override;

  void setFont(int fontIndex) {
    font_ = fontIndex;
    setDirty(true);
  }
  int getFont() const { return font_; }
  void setFontColor(CColor c) {
    fontColor_ = c;
    setDirty(true);
  }
  CColor getFontColor() const { return fontColor_; }
  void setBackColor(CColor c) {
    backColor_ = c;
    setDirty(true);
  }
  CColor getBackColor() const { return backColor_; }
  void setFrameColor(CColor c) {
    frameColor_ = c;
    setDirty(true);
  }
  CColor getFrameColor() const { return frameColor_; }
  void setHoriAlign(CHoriTxtAlign align) {
    align_ = align;
    setDirty(true);
  }
  CHoriTxtAlign getHoriAlign() const { return align_; }
  void setStyle(long style) {
    style_ = style;
    setDirty(true);
  }
  long getStyle() const { return style_; }
  // A transparent display draws no box where it has no image.
  void setTransparency(bool state) {
    transparent_ = state;
    setDirty(true);
  }
  void setStringConvert(StringConvert convert) { convert_ = convert; }

 protected:
  // What is shown; the value by default.
  virtual std::string displayText() const;
  void drawBox(CDrawContext* context);
  void drawText(CDrawContext* context, const std::string& text);

  int font_ = kNormalFont;
  CColor fontColor_ = kWhiteCColor;
  CColor backColor_ = kBlackCColor;
  CColor frameColor_ = kBlackCColor;
  CHoriTxtAlign align_ = kCenterText;
  long style_;
  bool transparent_ = false;
  StringConvert convert_ = nullptr;
};
