// A knob drawn from a filmstrip of images stacked vertically: the value v
// shows image round(v·(n−1)). In kLinearMode a vertical drag moves the
// value (up raises it); otherwise the pointer's angle around the centre
// sets it.
#pragma once

#include "platform/gui/c_control.h"

class CAnimKnob : public CControl {
 public:
  // Pixels of vertical drag that sweep the whole range.
  static constexpr int kLinearDragRange = 200;

  CAnimKnob(const CRect& size, CControlListener* listener, long tag, int subPixmaps, CCoord heightOfOneImage,
            CBitmap* background, const CPoint& offset = {});
  // One image per view height, as many as the strip holds.
  CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
            const CPoint& offset = {});

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;

  int getSubPixmaps() const { return subPixmaps_; }
  CCoord getHeightOfOneImage() const { return heightOfOneImage_; }
  // The image the current value shows.
  int currentImage() const { return imageIndexFor(normalizedValue(), subPixmaps_); }

 private:
  float valueFromAngle(const CPoint& where) const;

  int subPixmaps_;
  CCoord heightOfOneImage_;
  CPoint offset_;
  int dragMode_ = kLinearModeValue;
  CPoint dragStart_;
  float dragStartValue_ = 0.0f;
  bool dragging_ = false;

  static constexpr int kLinearModeValue = 2;
};
