// The frame's window as a target of the X drag-and-drop protocol (version
// 5, versions 3 to 5 understood): says whether the view under the pointer
// would take a drop, fetches the data on the drop and hands it to the frame.
// Everything another client sends is checked and bounded; requests that
// name the source's window are made under an error trap, as it may have
// gone. While the pointer moves the data is not known yet, so the views get
// an empty container until the drop. UI thread.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/gui/c_drag_container.h"
#include "platform/gui/gui_geometry.h"

class CFrame;

class XdndTarget {
 public:
  // Marks window as a drop target; root is the root of its screen.
  XdndTarget(Display* display, Window window, Window root, CFrame& frame);
  // A source still waiting for the end of a drop hears it was refused.
  ~XdndTarget();
  XdndTarget(const XdndTarget&) = delete;
  XdndTarget& operator=(const XdndTarget&) = delete;

  // True when e was part of a drag onto this window (and is handled).
  bool handle(const XEvent& e);
  // Gives up on a drop whose data did not arrive in time.
  void checkTimeout();

  // How long the source may take to send the data of a drop.
  static constexpr std::chrono::seconds kDataTimeout{5};

 private:
  enum class Phase { kIdle, kOver, kFetching };

  void onEnter(const XClientMessageEvent& m);
  void onPosition(const XClientMessageEvent& m);
  void onLeave(const XClientMessageEvent& m);
  void onDrop(const XClientMessageEvent& m);
  void onSelection(const XSelectionEvent& s);

  std::vector<Atom> offeredTypes(const XClientMessageEvent& enter);
  void requestData();
  // Ends the drag: the hovered view is left; a source that dropped hears
  // that the drop was refused.
  void abandon(bool dropped);
  void finish(bool accepted);
  void sendToSource(Atom type, long l1, long l2, long l3, long l4);
  void reset();

  Display* display_;
  Window window_;
  Window root_;
  CFrame& frame_;
  std::string hostName_;

  Atom aware_, enter_, position_, status_, leave_, drop_, finished_, typeList_, selection_, actionCopy_, incr_,
      property_;
  Atom uriList_;
  // Types taken, best first; the first is the URI list.
  std::vector<Atom> preferred_;

  Phase phase_ = Phase::kIdle;
  Window source_ = 0;
  // What the source offers of preferred_, best first.
  std::vector<Atom> candidates_;
  std::size_t fetching_ = 0;
  bool entered_ = false;
  bool accepting_ = false;
  CPoint where_;
  Time dropTime_ = CurrentTime;
  std::chrono::steady_clock::time_point deadline_;
  CDragContainer hover_;
};
