// A top-level X11 window a host gives an editor as its parent. The host's
// thread that made it must drive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HostWindow {
 public:
  // Null with error set when there is no display.
  static std::unique_ptr<HostWindow> open(int width, int height, const std::string& title, std::string& error);
  ~HostWindow();

  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // What effEditOpen takes: the window id in a pointer.
  void* parentHandle() const;
  unsigned long windowId() const { return window_; }

  // Reads the window's events; false once the user asked to close it.
  bool pump();

 private:
  HostWindow() = default;

  void* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long deleteAtom_ = 0;
  bool closed_ = false;
};
