// Switches with n positions along one axis: a press or drag at position p
// sets the value p/(n−1); the image shown is round(v·(m−1)) of m images.
#pragma once

#include "platform/gui/c_control.h"

class CSwitchBase : public CControl {
 public:
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;

  int getMaxPositions() const { return positions_; }
  int currentImage() const { return imageIndexFor(normalizedValue(), subPixmaps_); }
  // Position under a frame point, clamped to 0..n−1.
  int positionAt(const CPoint& where) const;

 protected:
  CSwitchBase(const CRect& size, CControlListener* listener, long tag, int subPixmaps, CCoord heightOfOneImage,
              int maxPositions, CBitmap* background, const CPoint& offset, bool vertical);

 private:
  float valueOfPosition(int p) const;

  int subPixmaps_;
  CCoord heightOfOneImage_;
  int positions_;
  CPoint offset_;
  bool vertical_;
  bool tracking_ = false;
};

class CVerticalSwitch : public CSwitchBase {
 public:
  CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, int subPixmaps, CCoord heightOfOneImage,
                  int maxPositions, CBitmap* background, const CPoint& offset = {})
      : CSwitchBase(size, listener, tag, subPixmaps, heightOfOneImage, maxPositions, background, offset, true) {}
};

class CHorizontalSwitch : public CSwitchBase {
 public:
  CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, int subPixmaps,
                    CCoord heightOfOneImage, int maxPositions, CBitmap* background, const CPoint& offset = {})
      : CSwitchBase(size, listener, tag, subPixmaps, heightOfOneImage, maxPositions, background, offset, false) {}
};
