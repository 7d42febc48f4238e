/*
 * Flips between min_ and max_ on a left press and draws the image half that matches the value.
 */
#include "platform/gui/c_on_off_button.h"

#include "platform/gui/c_bitmap.h"

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                           long style)
    : CControl(size, listener, tag, background), style_(style) {}

void COnOffButton::draw(CDrawContext* context) {
  if (background_) background_->draw(context, size_, CPoint(0, isOn() ? size_.height() : 0));
  setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  // The edit opens and closes within the press, so no release has to be tracked.
  beginEdit();
  userChanged(isOn() ? min_ : max_);
  endEdit();
  return kMouseEventHandled;
}
