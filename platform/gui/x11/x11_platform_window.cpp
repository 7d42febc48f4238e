// The frame as an X11 child window of the host's window. The editor has a
// display connection of its own, so closing it frees every X resource it
// made; events are read when the host idles the editor (UI thread).
// Drops from other programs arrive through xdnd_target.h.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gui/c_frame.h"
#include "platform/gui/platform_window.h"
#include "platform/gui/x11/x11_pixel_transfer.h"
#include "platform/gui/x11/xdnd_target.h"

namespace {

// Set while the editor makes its window: an invalid parent must not end the
// host through Xlib's default handler.
bool creationFailed = false;
// Installed only while build runs. It records that some request failed and lets the process go on;
// Xlib ignores the returned value.
int noteError(Display*, XErrorEvent*) {
  creationFailed = true;
  return 0;
}

// X reports the state as it was just before the event, so a press does not yet contain its own
// button and the caller passes that as pressedButton. Left pressed with Shift held: state is
// ShiftMask, pressedButton is Button1, the result kLButton | kShift = 1 | 8 = 9. On a release the
// state still contains the button being let go.
long buttonsOf(unsigned state, unsigned pressedButton = 0) {
  long b = 0;
  if ((state & Button1Mask) || pressedButton == Button1) b |= kLButton;
  if ((state & Button2Mask) || pressedButton == Button2) b |= kMButton;
  if ((state & Button3Mask) || pressedButton == Button3) b |= kRButton;
  if (state & ShiftMask) b |= kShift;
  if (state & ControlMask) b |= kControl;
  if (state & Mod1Mask) b |= kAlt;
  return b;
}

// A zero-filled image in the given visual and depth, or null for an empty size or a failed
// allocation. The caller owns it and releases it with XDestroyImage.
XImage* makeImage(Display* display, Visual* visual, int depth, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // Passing 0 as the last argument lets Xlib work out bytes_per_line from width, depth and the
  // 32-bit row padding; the allocation below needs that number, so the pixels can only be attached
  // afterwards.
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!image) return nullptr;
  // XDestroyImage frees this with free().
  image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), height));
  if (!image->data) {
    XDestroyImage(image);
    return nullptr;
  }
  return image;
}

class X11PlatformWindow final : public PlatformWindow {
 public:
  // The connection is opened first, so the object has a display to close from the start. When
  // build fails, the destructor runs on a half-made object, which is why it tests each resource
  // before freeing it.
  static std::unique_ptr<X11PlatformWindow> create(CFrame& frame, Window parent) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    auto w = std::unique_ptr<X11PlatformWindow>(new X11PlatformWindow(frame, display));
    if (!w->build(parent)) return nullptr;
    return w;
  }

  ~X11PlatformWindow() override {
    hidePopup();
    // Reset by hand because members are destroyed after this body, when the display and window
    // handed to the drop target would already be gone.
    xdnd_.reset();
    if (image_) XDestroyImage(image_);
    if (gc_) XFreeGC(display_, gc_);
    if (cursor_) XFreeCursor(display_, cursor_);
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  void pumpEvents() override {
    // XNextEvent blocks on an empty queue, so it is called only after XPending has counted a
    // waiting event.
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      handle(e);
    }
    // Runs on each pump, even one without events, so a timeout is noticed only as often as the
    // host idles the editor.
    if (xdnd_) xdnd_->checkTimeout();
  }

  void present(const PixelBuffer& pixels, const CRect& area) override {
    if (!image_) return;
    copyToXImage(pixels, area, *image_);
    XPutImage(display_, window_, gc_, image_, area.left, area.top, area.left, area.top,
              static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
    // Xlib buffers requests; without the flush the new pixels could wait until the next pump.
    XFlush(display_);
  }

  // The first call creates the window; later ones only replace its pixels. Position and size stay
  // those of the first call until hidePopup, whatever frameBounds says.
  void showPopup(const PixelBuffer& pixels, const CRect& frameBounds) override {
    if (!popup_) {
      // Placed on the screen below the menu, outside the host's window if
      // need be; override-redirect so no window manager decorates it.
      int rootX = 0, rootY = 0;
      Window child = 0;
      // The popup is a child of the root window, so it needs screen coordinates: with the editor
      // at (300, 200) on the screen, a list at frame point (10, 40) opens at (310, 240).
      XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), frameBounds.left, frameBounds.top,
                            &rootX, &rootY, &child);
      XSetWindowAttributes a{};
      a.override_redirect = True;
      a.background_pixel = WhitePixel(display_, DefaultScreen(display_));
      a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
      popup_ = XCreateWindow(display_, DefaultRootWindow(display_), rootX, rootY,
                             static_cast<unsigned>(frameBounds.width()), static_cast<unsigned>(frameBounds.height()),
                             0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
      XWindowAttributes pa;
      // The popup takes visual and depth from the root window, which may differ from the editor
      // window's, so its image is built from its own attributes.
      XGetWindowAttributes(display_, popup_, &pa);
      popupGc_ = XCreateGC(display_, popup_, 0, nullptr);
      popupImage_ = makeImage(display_, pa.visual, pa.depth, frameBounds.width(), frameBounds.height());
      XMapRaised(display_, popup_);
      // All pointer events go to the list while it is open, so a press
      // anywhere else closes it.
      XGrabPointer(display_, popup_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                   GrabModeAsync, None, None, CurrentTime);
      popupBounds_ = frameBounds;
    }
    if (popupImage_) {
      copyToXImage(pixels, pixels.bounds(), *popupImage_);
      XPutImage(display_, popup_, popupGc_, popupImage_, 0, 0, 0, 0, static_cast<unsigned>(pixels.width()),
                static_cast<unsigned>(pixels.height()));
    }
    // Borrowed, not copied: the buffer must stay alive until hidePopup or the next showPopup,
    // since Expose reads its size.
    popupPixels_ = &pixels;
    XFlush(display_);
  }

  // Does nothing when no popup is open, so the destructor can call it freely. Zeroing popup_ makes
  // the next showPopup build a new window.
  void hidePopup() override {
    if (!popup_) return;
    XUngrabPointer(display_, CurrentTime);
    if (popupImage_) XDestroyImage(popupImage_);
    if (popupGc_) XFreeGC(display_, popupGc_);
    XDestroyWindow(display_, popup_);
    popup_ = 0;
    popupGc_ = nullptr;
    popupImage_ = nullptr;
    popupPixels_ = nullptr;
    XFlush(display_);
  }

  void setCursor(CCursorType type) override {
    unsigned shape = XC_left_ptr;
    switch (type) {
      case kCursorWait: shape = XC_watch; break;
      case kCursorHSize: shape = XC_sb_h_double_arrow; break;
      case kCursorVSize: shape = XC_sb_v_double_arrow; break;
      case kCursorSizeAll: shape = XC_fleur; break;
      case kCursorNESWSize: shape = XC_bottom_left_corner; break;
      case kCursorNWSESize: shape = XC_bottom_right_corner; break;
      case kCursorCopy: shape = XC_plus; break;
      case kCursorNotAllowed: shape = XC_X_cursor; break;
      case kCursorHand: shape = XC_hand2; break;
      default: break;
    }
    // The new cursor is defined on the window before the old one is freed; cursor_ keeps the id
    // for the next change or the destructor.
    Cursor next = XCreateFontCursor(display_, shape);
    XDefineCursor(display_, window_, next);
    if (cursor_) XFreeCursor(display_, cursor_);
    cursor_ = next;
    XFlush(display_);
  }

 private:
  X11PlatformWindow(CFrame& frame, Display* display) : frame_(frame), display_(display) {}

  bool build(Window parent) {
    creationFailed = false;
    // Flushes out errors of earlier requests to the previous handler, so they are not counted
    // against this window.
    XSync(display_, False);
    auto previous = XSetErrorHandler(noteError);
    XWindowAttributes pa{};
    bool ok = XGetWindowAttributes(display_, parent, &pa) != 0;
    XSync(display_, False);
    ok = ok && !creationFailed;
    if (ok) {
      const CRect& size = frame_.getViewSize();
      XSetWindowAttributes a{};
      a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
      // Visual, depth and colormap all come from the parent, since X refuses a window whose
      // colormap belongs to another visual.
      a.colormap = pa.colormap;
      a.border_pixel = 0;
      // With no background the server does not clear exposed areas, which avoids a flash before
      // the frame's pixels arrive.
      a.background_pixmap = None;
      window_ = XCreateWindow(display_, parent, 0, 0, static_cast<unsigned>(size.width()),
                              static_cast<unsigned>(size.height()), 0, pa.depth, InputOutput, pa.visual,
                              CWEventMask | CWColormap | CWBorderPixel | CWBackPixmap, &a);
      gc_ = XCreateGC(display_, window_, 0, nullptr);
      image_ = makeImage(display_, pa.visual, pa.depth, size.width(), size.height());
      XMapWindow(display_, window_);
      // Errors arrive asynchronously; this waits for those of the creation requests before
      // creationFailed is read and the old handler returns.
      XSync(display_, False);
      ok = !creationFailed && image_ && pa.visual->c_class == TrueColor;
      if (ok) xdnd_ = std::make_unique<XdndTarget>(display_, window_, pa.root, frame_);
    }
    XSetErrorHandler(previous);
    return ok;
  }

  // Events carry coordinates relative to their window. With the popup at (10, 40), its point (5,
  // 3) becomes frame point (15, 43). During the grab, presses outside the list are also reported
  // relative to the popup and convert the same way.
  CPoint framePoint(Window w, int x, int y) const {
    if (popup_ && w == popup_) return {popupBounds_.left + x, popupBounds_.top + y};
    return {x, y};
  }

  void handle(const XEvent& e) {
    // The drop target sees each event first; what it consumes never reaches the frame.
    if (xdnd_ && xdnd_->handle(e)) return;
    switch (e.type) {
      case Expose:
        if (e.xexpose.window == window_) {
          frame_.invalidRect(CRect::fromSize(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
        } else if (popup_ && e.xexpose.window == popup_ && popupPixels_ && popupImage_) {
          // The list is sent again from the image kept since the last showPopup, without rendering
          // it anew.
          XPutImage(display_, popup_, popupGc_, popupImage_, 0, 0, 0, 0,
                    static_cast<unsigned>(popupPixels_->width()), static_cast<unsigned>(popupPixels_->height()));
        }
        break;
      case ButtonPress: {
        CPoint p = framePoint(e.xbutton.window, e.xbutton.x, e.xbutton.y);
        // X delivers wheel steps as presses of buttons 4 (up, +1) and 5 (down, −1). Their releases
        // are dropped below, so a wheel step does not end a drag.
        if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
          frame_.wheel(p, e.xbutton.button == Button4 ? 1.0f : -1.0f, buttonsOf(e.xbutton.state));
        } else {
          frame_.mouseDown(p, buttonsOf(e.xbutton.state, e.xbutton.button));
        }
        break;
      }
      case ButtonRelease:
        if (e.xbutton.button != Button4 && e.xbutton.button != Button5)
          frame_.mouseUp(framePoint(e.xbutton.window, e.xbutton.x, e.xbutton.y), buttonsOf(e.xbutton.state));
        break;
      case MotionNotify: {
        // Only the latest position of a burst matters; a burst ends at the
        // first other event, so no motion overtakes a press or a release.
        XEvent last = e;
        // QueuedAlready counts only events already read, so the loop cannot wait for more. For
        // motion A, motion B, press, motion C, the frame gets B, then the press, then C.
        while (XEventsQueued(display_, QueuedAlready) > 0) {
          XEvent next;
          XPeekEvent(display_, &next);
          if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window) break;
          XNextEvent(display_, &last);
        }
        frame_.mouseMoved(framePoint(last.xmotion.window, last.xmotion.x, last.xmotion.y),
                          buttonsOf(last.xmotion.state));
        break;
      }
      default:
        break;
    }
  }

  CFrame& frame_;
  Display* display_;
  Window window_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  Cursor cursor_ = 0;
  Window popup_ = 0;
  GC popupGc_ = nullptr;
  XImage* popupImage_ = nullptr;
  const PixelBuffer* popupPixels_ = nullptr;
  // Meaningful only while popup_ is set; framePoint checks that first.
  CRect popupBounds_;
  std::unique_ptr<XdndTarget> xdnd_;
};

}  // namespace

// A null handle, an unreachable display and a failed build all give null, so the caller cannot
// tell them apart.
std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame& frame, void* systemWindow) {
  if (!systemWindow) return nullptr;
  // Linux hosts pass the parent's X11 window id in the pointer.
  return X11PlatformWindow::create(frame, static_cast<Window>(reinterpret_cast<std::uintptr_t>(systemWindow)));
}
