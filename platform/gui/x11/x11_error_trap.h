// Catches the X errors of one display connection while it lives, so that a
// request naming another client's window (which may be gone by now) cannot
// end the host through Xlib's default handler. Errors of other connections
// go to the handler that was installed before. UI thread; one at a time.
#pragma once

#include <X11/Xlib.h>

class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Waits for the requests made so far; true when one of them failed.
  bool failed();

 private:
  Display* display_;
  XErrorHandler previous_;
};
