// A view with a value that the user changes: the value logic (range,
// clamping, notifying the listener) lives here, apart from the drawing, so
// that it can be tested without a window. UI thread only.
#pragma once

#include "platform/gui/c_view.h"

class CControlListener;

class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);

  // Stores the value as given (a host may send anything) and marks the
  // control dirty when it changed; drawing copes with any value.
  virtual void setValue(float value);
  float getValue() const { return value_; }
  void setMin(float v) { min_ = v; }
  float getMin() const { return min_; }
  void setMax(float v) { max_ = v; }
  float getMax() const { return max_; }
  void setDefaultValue(float v) { default_ = v; }
  float getDefaultValue() const { return default_; }
  void setWheelInc(float v) { wheelInc_ = v; }
  float getWheelInc() const { return wheelInc_; }

  void setTag(long tag) { tag_ = tag; }
  long getTag() const { return tag_; }
  void setListener(CControlListener* listener) { listener_ = listener; }
  CControlListener* getListener() const { return listener_; }

  // Clamps the value into min..max; NaN becomes min.
  void bounceValue();
  // The value as 0..1 of the range, clamped, NaN as 0: what drawing uses.
  float normalizedValue() const;

  // Tells the host that the user starts or ends a gesture on this control.
  void beginEdit();
  void endEdit();

  bool onWheel(const CPoint& where, float distance, const long& buttons) override;

 protected:
  // Sets the value from the user and tells the listener.
  void userChanged(float value);
  void notifyListener();

  CControlListener* listener_;
  long tag_;
  float value_ = 0.0f;
  float min_ = 0.0f;
  float max_ = 1.0f;
  float default_ = 0.5f;
  float wheelInc_ = 0.1f;
};

// The image index that shows a value: round(v·(n−1)) of the normalised
// value, always within 0..n−1.
int imageIndexFor(float normalized, int imageCount);
