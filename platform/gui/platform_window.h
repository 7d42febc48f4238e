// What a frame needs from the window system it is shown in. Each platform
// implements createPlatformWindow in its own files (x11/ on Linux); the
// frame itself and everything it draws stay portable.
#pragma once

#include <memory>

#include "platform/gui/gui_geometry.h"
#include "platform/gui/mouse_event.h"
#include "platform/gui/pixel_buffer.h"

class CFrame;

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;

  // Delivers pending window events (exposure, pointer) to the frame.
  virtual void pumpEvents() = 0;
  // Shows area of the frame's pixels.
  virtual void present(const PixelBuffer& pixels, const CRect& area) = 0;
  // The option menu's pop-up list, in its own window at frameBounds (frame
  // coordinates; it may reach past the frame). Shown again after changes.
  virtual void showPopup(const PixelBuffer& pixels, const CRect& frameBounds) = 0;
  virtual void hidePopup() = 0;
  virtual void setCursor(CCursorType cursor) = 0;
};

// Null when systemWindow is null or the window system cannot be reached:
// the frame then works offscreen. UI thread.
std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame& frame, void* systemWindow);
