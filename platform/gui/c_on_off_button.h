// A two-state button: the upper half of its image shows off, the lower half
// on. A press toggles between min and max and tells the listener.
#pragma once

#include "platform/gui/c_control.h"

class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style = 0);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;

  bool isOn() const { return normalizedValue() >= 0.5f; }
  long getStyle() const { return style_; }

 private:
  long style_;
};
