/*
 * Turns pointer gestures into a value, and the value into one image of a strip. A press fixes the
 * drag mode, start point and start value; moves work from these until the release, and are ignored
 * without a press. Changes go through userChanged, between the beginEdit of the press and the
 * endEdit of the release.
 */
#include "platform/gui/c_anim_knob.h"

#include <cmath>

#include "platform/gui/c_bitmap.h"
#include "platform/gui/knob_mode.h"

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, int subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps_(subPixmaps > 0 ? subPixmaps : 1),
      heightOfOneImage_(heightOfOneImage),
      offset_(offset) {}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                     const CPoint& offset)
    : CAnimKnob(size, listener, tag,
                (background && size.height() > 0) ? background->getHeight() / size.height() : 1, size.height(),
                background, offset) {}

void CAnimKnob::draw(CDrawContext* context) {
  if (background_) {
    CPoint src(offset_.h, offset_.v + currentImage() * heightOfOneImage_);
    background_->draw(context, size_, src);
  }
  setDirty(false);
}

float CAnimKnob::valueFromAngle(const CPoint& where) const {
  // 0 at the lower left, full at the lower right, over 270 degrees.
  constexpr double kPi = 3.14159265358979323846;
  double cx = (size_.left + size_.right) / 2.0;
  double cy = (size_.top + size_.bottom) / 2.0;
  double angle = std::atan2(cx - where.h, where.v - cy);  // 0 straight down, growing clockwise
  if (angle < 0) angle += 2 * kPi;
  double start = kPi / 4, sweep = 1.5 * kPi;
  // Straight up gives an angle of π, so n = (π − π/4) / 1.5π = 0.5. In the gap at the bottom, the
  // left half clamps to the minimum and the right half to the maximum.
  double n = (angle - start) / sweep;
  if (n < 0) n = 0;
  if (n > 1) n = 1;
  return static_cast<float>(min_ + n * (max_ - min_));
}

CMouseEventResult CAnimKnob::onMouseDown(CPoint& where, const long& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  dragMode_ = getGlobalKnobMode();
  dragStart_ = where;
  // setValue stores anything, and a NaN taken as the start value would pass both limit checks in
  // onMouseMoved and spoil the whole drag.
  bounceValue();
  dragStartValue_ = value_;
  dragging_ = true;
  beginEdit();
  if (dragMode_ == kCircularMode) {
    float v = valueFromAngle(where);
    if (v != value_) userChanged(v);
  }
  return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseMoved(CPoint& where, const long& buttons) {
  if (!dragging_) return kMouseEventNotHandled;
  float v;
  if (dragMode_ == kLinearMode || dragMode_ == kRelativCircularMode) {
    float perPixel = (max_ - min_) / kLinearDragRange;
    if (buttons & kShift) perPixel *= 0.1f;  // fine adjustment
    // Measured from the press, not from the last move: in a range of 0..1, 50 pixels up from 0.5
    // give 0.5 + 50/200 = 0.75, or 0.525 with Shift.
    v = dragStartValue_ + static_cast<float>(dragStart_.v - where.v) * perPixel;
    if (v < min_) v = min_;
    if (v > max_) v = max_;
  } else {
    v = valueFromAngle(where);
  }
  if (v != value_) userChanged(v);
  return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseUp(CPoint&, const long&) {
  if (!dragging_) return kMouseEventNotHandled;
  dragging_ = false;
  endEdit();
  return kMouseEventHandled;
}
