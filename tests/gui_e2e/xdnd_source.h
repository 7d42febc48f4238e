// The source side of an X drag and drop, as a file manager would play it,
// on a display connection of its own: announces types, moves over a target
// window, drops and serves the data the target asks for.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class XdndSource {
 public:
  // types are announced in this order; data holds what is served for a
  // type (a type without data is refused when asked for).
  XdndSource(std::vector<std::string> types, std::map<std::string, std::string> data);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  bool ok() const { return display_ != nullptr; }
  Window window() const { return window_; }

  void enter(Window target);
  // At (x, y) of target; whether the target's answer accepts the drop,
  // nullopt when it gave none.
  std::optional<bool> moveTo(Window target, int x, int y);
  void leave(Window target);

  struct Finished {
    bool accepted = false;
    std::string action;                  // empty for none
    std::vector<std::string> requested;  // the types the target asked for
  };
  // Nullopt when the target did not finish in time.
  std::optional<Finished> drop(Window target);

 private:
  void send(Window target, const char* type, long l1, long l2, long l3, long l4);
  // Serves selection requests until a message of type arrives.
  std::optional<XClientMessageEvent> waitFor(const char* type, std::vector<std::string>* requested);
  void serve(const XSelectionRequestEvent& request, std::vector<std::string>* requested);
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }
  std::string nameOf(Atom a);

  Display* display_ = nullptr;
  Window window_ = 0;
  Time time_ = CurrentTime;
  std::vector<std::string> types_;
  std::map<std::string, std::string> data_;
};
