/*
 * Turns one left press into one edit that lasts until release: the press opens it and sends max_,
 * the release sends min_ and closes it. tracking_ joins the two halves, so a release without an
 * accepted press is declined.
 */
#include "platform/gui/c_kick_button.h"

#include "platform/gui/c_bitmap.h"

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage_(heightOfOneImage), offset_(offset) {}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         const CPoint& offset)
    : CKickButton(size, listener, tag, size.height(), background, offset) {}

void CKickButton::draw(CDrawContext* context) {
  if (background_) {
    // The picture follows the value, not tracking_: with offset_.v 0 and heightOfOneImage_ 20, the
    // source starts at row 20 from normalized 0.5 up, else at row 0.
    CPoint src(offset_.h, offset_.v + (isPressed() ? heightOfOneImage_ : 0));
    background_->draw(context, size_, src);
  }
  setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint&, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  tracking_ = true;
  beginEdit();
  userChanged(max_);
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const long&) {
  if (!tracking_) return kMouseEventNotHandled;
  tracking_ = false;
  // Also when the button was released outside: the effect must see the end.
  userChanged(min_);
  endEdit();
  return kMouseEventHandled;
}
