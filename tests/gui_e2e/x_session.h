// A display for the end-to-end tests: the one in DISPLAY when it answers,
// else an Xvfb server of our own on a free display number, stopped at exit.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

class XSession {
 public:
  // Empty when no display could be had (no Xvfb installed).
  static XSession& get();
  ~XSession();

  bool available() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  const std::string& why() const { return why_; }

 private:
  XSession();
  pid_t server_ = -1;
  Display* display_ = nullptr;
  std::string why_;
};
