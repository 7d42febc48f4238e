/*
 * Swaps Xlib's process-wide error handler for the life of a trap; because requests fail
 * asynchronously, a sync before each swap and each check puts errors on the right side of it.
 */
#include "platform/gui/x11/x11_error_trap.h"

namespace {
Display* trapped = nullptr;
bool sawError = false;
XErrorHandler outer = nullptr;

int noteError(Display* display, XErrorEvent* error) {
  if (display == trapped) {
    sawError = true;
    return 0;
  }
  return outer ? outer(display, error) : 0;
}
}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
  // Errors of earlier requests belong to whoever made them.
  XSync(display_, False);
  trapped = display_;
  sawError = false;
  previous_ = XSetErrorHandler(noteError);
  outer = previous_;
}

X11ErrorTrap::~X11ErrorTrap() {
  // Collects late errors while noteError is still installed; after the restore they would reach
  // the previous handler.
  XSync(display_, False);
  XSetErrorHandler(previous_);
  trapped = nullptr;
  outer = nullptr;
}

bool X11ErrorTrap::failed() {
  XSync(display_, False);
  return sawError;
}
