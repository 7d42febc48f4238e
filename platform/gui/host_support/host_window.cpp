/*
 * Opens a fixed-size top-level X11 window on its own display connection and blocks until the
 * server reports it mapped. After that, pump drains the queued events and latches a close request,
 * which each later call reports again. The destructor takes down the window first and then the
 * connection it belongs to.
 */
#include "platform/gui/host_support/host_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

std::unique_ptr<HostWindow> HostWindow::open(int width, int height, const std::string& title, std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error = "no X display (is DISPLAY set?)";
    return nullptr;
  }
  std::unique_ptr<HostWindow> w(new HostWindow());
  w->display_ = display;
  int screen = DefaultScreen(display);
  w->window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                   BlackPixel(display, screen));
  XStoreName(display, w->window_, title.c_str());
  // A fixed size: the editor does not resize.
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(display, w->window_, &hints);
  // With this protocol registered, the window manager asks for a close by a ClientMessage instead
  // of cutting the connection; pump compares the message with the stored atom.
  Atom del = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, w->window_, &del, 1);
  w->deleteAtom_ = del;
  // Selected before mapping, or the MapNotify awaited below could be missed. The same mask brings
  // the DestroyNotify that pump watches for.
  XSelectInput(display, w->window_, StructureNotifyMask);
  XMapWindow(display, w->window_);
  // Wait until it is mapped, so the editor's child shows at once.
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == MapNotify && e.xmap.window == w->window_) break;
  }
  return w;
}

HostWindow::~HostWindow() {
  if (!display_) return;
  XDestroyWindow(dpy(display_), window_);
  XCloseDisplay(dpy(display_));
}

void* HostWindow::parentHandle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_)); }

bool HostWindow::pump() {
  Display* d = dpy(display_);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && static_cast<unsigned long>(e.xclient.data.l[0]) == deleteAtom_) closed_ = true;
    if (e.type == DestroyNotify && e.xdestroywindow.window == window_) closed_ = true;
  }
  return !closed_;
}
