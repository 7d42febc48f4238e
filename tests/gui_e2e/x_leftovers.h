// What an editor may leave behind in the X server: client connections and
// child windows.
#pragma once

#include <X11/Xlib.h>
#ifdef HAVE_XRES
#include <X11/extensions/XRes.h>
#endif

#include <vector>

// The server's client count (0 where the XRes extension is not built in;
// -1 when the query fails).
inline int clientCount(Display* d) {
#ifdef HAVE_XRES
  int n = 0;
  XResClient* clients = nullptr;
  if (!XResQueryClients(d, &n, &clients)) return -1;
  XFree(clients);
  return n;
#else
  (void)d;
  return 0;
#endif
}

inline std::vector<Window> childWindows(Display* d, Window w) {
  Window root, parent, *list = nullptr;
  unsigned n = 0;
  XQueryTree(d, w, &root, &parent, &list, &n);
  std::vector<Window> out(list, list + n);
  if (list) XFree(list);
  return out;
}
