/*
 * Keeps a control's value and reports the user's changes of it. setValue only stores and marks
 * dirty, while userChanged and onWheel also call the listener; gesture brackets reach the host
 * through the frame's editor and are dropped when there is none.
 */
#include "platform/gui/c_control.h"

#include <cmath>

#include "platform/gui/aeff_gui_editor.h"
#include "platform/gui/c_control_listener.h"
#include "platform/gui/c_frame.h"

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag) {
  setBackground(background);
}

void CControl::setValue(float value) {
  // Bitwise comparison so that a NaN is stored once and not re-marked.
  if (value == value_ || (std::isnan(value) && std::isnan(value_))) return;
  value_ = value;
  setDirty(true);
}

void CControl::bounceValue() {
  if (std::isnan(value_) || value_ < min_) value_ = min_;
  else if (value_ > max_) value_ = max_;
}

float CControl::normalizedValue() const {
  float range = max_ - min_;
  // Written as a negation so that an empty, inverted or NaN range ends here, before the division.
  if (!(range > 0.0f) || std::isnan(value_)) return 0.0f;
  float n = (value_ - min_) / range;
  if (!(n >= 0.0f)) return 0.0f;
  return n > 1.0f ? 1.0f : n;
}

int imageIndexFor(float normalized, int imageCount) {
  if (imageCount <= 1 || !(normalized > 0.0f)) return 0;
  if (normalized >= 1.0f) return imageCount - 1;
  // With 5 images, 0.6 gives 0.6 · 4 = 2.4 and so image 2.
  return static_cast<int>(std::lround(normalized * static_cast<float>(imageCount - 1)));
}

void CControl::beginEdit() {
  if (frame_ && frame_->getEditor()) frame_->getEditor()->beginEdit(tag_);
}

void CControl::endEdit() {
  if (frame_ && frame_->getEditor()) frame_->getEditor()->endEdit(tag_);
}

void CControl::notifyListener() {
  if (listener_) listener_->valueChanged(frame_ ? frame_->getDrawContext() : nullptr, this);
}

void CControl::userChanged(float value) {
  // Stored before notifying, because the listener is handed the control and not the value.
  setValue(value);
  notifyListener();
}

bool CControl::onWheel(const CPoint&, float distance, const long& buttons) {
  float step = (buttons & kShift) ? wheelInc_ * 0.1f : wheelInc_;
  float before = value_;
  value_ += distance * step * (max_ - min_);
  bounceValue();
  // At a limit the wheel still counts as used, but neither host nor listener hears of it.
  if (value_ == before) return true;
  setDirty(true);
  beginEdit();
  notifyListener();
  endEdit();
  return true;
}
