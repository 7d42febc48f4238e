// Small helpers the toolkit tests share.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/c_control.h"
#include "platform/gui/c_control_listener.h"
#include "platform/gui/pixel_buffer.h"

// Records what controls tell their listener.
struct RecordingListener : CControlListener {
  struct Call {
    long tag;
    float value;
  };
  std::vector<Call> calls;
  void valueChanged(CDrawContext*, CControl* control) override {
    calls.push_back({control->getTag(), control->getValue()});
  }
};

// Drops a reference when the test ends.
template <typename T>
struct Forget {
  T* object;
  ~Forget() {
    if (object) object->forget();
  }
  T* operator->() const { return object; }
  T* get() const { return object; }
};

// The pixels of buffer inside rect, as a buffer of its own.
inline PixelBuffer crop(const PixelBuffer& buffer, const CRect& rect) {
  PixelBuffer out(rect.width(), rect.height());
  for (int y = 0; y < rect.height(); ++y)
    for (int x = 0; x < rect.width(); ++x) out.setPixel(x, y, buffer.pixel(rect.left + x, rect.top + y));
  return out;
}

// What an image shows at offset over a background: the expected pixels of a
// view that draws that part of the image.
PixelBuffer expectedComposite(const PixelBuffer& background, const CRect& viewRect, const PixelBuffer& image,
                              const CPoint& offset);
