/*
 * Maps the pointer to a position, the position to a value and the value to an image row. One edit
 * spans the gesture: the press opens it, moves change the value while tracking_ is set, and the
 * release closes it without changing the value. The vertical_ flag decides which axis counts.
 */
#include "platform/gui/c_switch.h"

#include "platform/gui/c_bitmap.h"

CSwitchBase::CSwitchBase(const CRect& size, CControlListener* listener, long tag, int subPixmaps,
                         CCoord heightOfOneImage, int maxPositions, CBitmap* background, const CPoint& offset,
                         bool vertical)
    : CControl(size, listener, tag, background),
      subPixmaps_(subPixmaps > 0 ? subPixmaps : 1),
      heightOfOneImage_(heightOfOneImage),
      positions_(maxPositions > 0 ? maxPositions : 1),
      offset_(offset),
      vertical_(vertical) {}

void CSwitchBase::draw(CDrawContext* context) {
  if (background_) background_->draw(context, size_, CPoint(offset_.h, offset_.v + currentImage() * heightOfOneImage_));
  setDirty(false);
}

int CSwitchBase::positionAt(const CPoint& where) const {
  int extent = vertical_ ? size_.height() : size_.width();
  int along = vertical_ ? where.v - size_.top : where.h - size_.left;
  if (extent <= 0) return 0;
  // With 3 positions over 90 pixels, 30 along gives 30 * 3 / 90 = 1; 90 along gives 3, which the
  // clamp below brings back to 2.
  int p = along * positions_ / extent;
  if (p < 0) p = 0;
  if (p >= positions_) p = positions_ - 1;
  return p;
}

float CSwitchBase::valueOfPosition(int p) const {
  // A single position would divide by zero below.
  if (positions_ <= 1) return min_;
  return min_ + (max_ - min_) * static_cast<float>(p) / static_cast<float>(positions_ - 1);
}

CMouseEventResult CSwitchBase::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  tracking_ = true;
  beginEdit();
  userChanged(valueOfPosition(positionAt(where)));
  return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseMoved(CPoint& where, const long&) {
  if (!tracking_) return kMouseEventNotHandled;
  float v = valueOfPosition(positionAt(where));
  // Moves within one position send nothing new.
  if (v != value_) userChanged(v);
  return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseUp(CPoint&, const long&) {
  if (!tracking_) return kMouseEventNotHandled;
  tracking_ = false;
  endEdit();
  return kMouseEventHandled;
}
