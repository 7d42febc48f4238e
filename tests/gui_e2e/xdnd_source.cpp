/*
 * Acts as an XDND drag source through plain Xlib calls, blocking the caller while it waits for the
 * target. Construction claims the XdndSelection; a drag is then enter, some moveTo calls, and drop
 * or leave. Outgoing messages go through send, which names window_ as the source, while waitFor
 * polls for the reply and lets serve answer data requests from data_ in the meantime. The server
 * time read once in the constructor stamps the ownership, the positions and the drop.
 */
#include "xdnd_source.h"

#include <X11/Xatom.h>

#include <chrono>
#include <thread>

namespace {
constexpr long kVersion = 5;
constexpr auto kReplyTimeout = std::chrono::seconds(5);
}  // namespace

// Without a display the object stays empty, and the other drag methods use display_ unguarded, so
// ok() has to be checked first.
XdndSource::XdndSource(std::vector<std::string> types, std::map<std::string, std::string> data)
    : types_(std::move(types)), data_(std::move(data)) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  XSetWindowAttributes a{};
  // The window must select property changes, or the XWindowEvent below would block forever.
  a.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                          CopyFromParent, CWEventMask, &a);
  // A server time stamp, as owners must give one: the time of a property change.
  XChangeProperty(display_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("source"), 6);
  XEvent e;
  XWindowEvent(display_, window_, PropertyChangeMask, &e);
  time_ = e.xproperty.time;
  XSetSelectionOwner(display_, atom("XdndSelection"), window_, time_);
  // XdndEnter has room for three types only. A longer list has to be on the window before enter is
  // sent, since the target reads it from there.
  if (types_.size() > 3) {
    std::vector<Atom> list;
    for (const auto& t : types_) list.push_back(atom(t.c_str()));
    XChangeProperty(display_, window_, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
  }
  // The target is on another connection, so the server must have processed the ownership and the
  // type list before a message can lead it to ask for them.
  XSync(display_, False);
}

XdndSource::~XdndSource() {
  if (!display_) return;
  XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

std::string XdndSource::nameOf(Atom a) {
  if (!a) return {};
  char* name = XGetAtomName(display_, a);
  std::string out = name ? name : "";
  if (name) XFree(name);
  return out;
}

void XdndSource::send(Window target, const char* type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(window_);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display_, target, False, NoEventMask, &e);
  XFlush(display_);
}

// Unused slots stay 0, meaning no type. With four types the first word is 0x05000001, where the
// low bit points the target to XdndTypeList; with two it is 0x05000000.
void XdndSource::enter(Window target) {
  long first[3] = {0, 0, 0};
  for (std::size_t i = 0; i < types_.size() && i < 3; ++i) first[i] = static_cast<long>(atom(types_[i].c_str()));
  send(target, "XdndEnter", (kVersion << 24) | (types_.size() > 3 ? 1 : 0), first[0], first[1], first[2]);
}

std::optional<bool> XdndSource::moveTo(Window target, int x, int y) {
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(display_, target, DefaultRootWindow(display_), x, y, &rx, &ry, &child);
  // Root x goes in the upper 16 bits and y in the lower: (300, 200) becomes 19661000. The y must
  // lie in 0 to 65535 to leave the x half intact.
  send(target, "XdndPosition", 0, (static_cast<long>(rx) << 16) | ry, static_cast<long>(time_),
       static_cast<long>(atom("XdndActionCopy")));
  auto status = waitFor("XdndStatus", nullptr);
  // A status from a window other than the one addressed counts as no answer.
  if (!status || static_cast<Window>(status->data.l[0]) != target) return std::nullopt;
  return (status->data.l[1] & 1) != 0;
}

void XdndSource::leave(Window target) { send(target, "XdndLeave", 0, 0, 0, 0); }

std::optional<XdndSource::Finished> XdndSource::drop(Window target) {
  Finished result;
  send(target, "XdndDrop", 0, static_cast<long>(time_), 0, 0);
  // Names are collected in the order of the requests, with repeats and refused types included.
  auto finished = waitFor("XdndFinished", &result.requested);
  if (!finished) return std::nullopt;
  result.accepted = (finished->data.l[1] & 1) != 0;
  result.action = nameOf(static_cast<Atom>(finished->data.l[2]));
  return result;
}

std::optional<XClientMessageEvent> XdndSource::waitFor(const char* type, std::vector<std::string>* requested) {
  Atom wanted = atom(type);
  auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Events of other kinds are taken off the queue and dropped, so a late XdndStatus cannot be
    // mistaken for the XdndFinished that drop waits for.
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == SelectionRequest) serve(e.xselectionrequest, requested);
      else if (e.type == ClientMessage && e.xclient.message_type == wanted) return e.xclient;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

void XdndSource::serve(const XSelectionRequestEvent& request, std::vector<std::string>* requested) {
  std::string target = nameOf(request.target);
  if (requested) requested->push_back(target);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  auto it = data_.find(target);
  // Old clients may leave the property unset; by convention the target atom then names it.
  Atom property = request.property ? request.property : request.target;
  // On a refusal the reply's property stays 0 from the initialiser, which is how a requestor
  // learns that it gets no data. The notification is sent either way, so it need not wait for a
  // timeout.
  if (it != data_.end() && request.selection == atom("XdndSelection")) {
    XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->second.data()), static_cast<int>(it->second.size()));
    reply.xselection.property = property;
  }
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  XFlush(display_);
}
