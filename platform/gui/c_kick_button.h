// A momentary button: max while pressed, min after release, telling the
// listener both times. The pressed image lies heightOfOneImage below the
// rest image; a one-image bitmap simply has no pressed picture.
#pragma once

#include "platform/gui/c_control.h"

class CKickButton : public CControl {
 public:
  CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage, CBitmap* background,
              const CPoint& offset = {});
  CKickButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
              const CPoint& offset = {});

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;

  bool isPressed() const { return normalizedValue() >= 0.5f; }
  CCoord getHeightOfOneImage() const { return heightOfOneImage_; }

 private:
  CCoord heightOfOneImage_;
  CPoint offset_;
  bool tracking_ = false;
};
