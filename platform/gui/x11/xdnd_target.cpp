/*
 * Runs one drag at a time through three phases: an enter message moves it from idle to over, an
 * accepted drop to fetching, and the arrival of the data, a refusal or a timeout back to idle. The
 * window passes X events to handle and calls checkTimeout regularly, since nothing here waits for
 * the source. Position, leave and drop messages count only in the over phase and from the source
 * that entered. Once a drop is made, its ending goes through finish, so the source gets its answer
 * before the state is cleared.
 */
#include "platform/gui/x11/xdnd_target.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/gui/c_frame.h"
#include "platform/gui/x11/drop_data.h"
#include "platform/gui/x11/x11_error_trap.h"

namespace {

constexpr long kVersion = 5;
constexpr unsigned long kOldestVersion = 3;
// More types than this in a source's list are not looked at.
constexpr long kMaxTypes = 256;

// The buffer starts zeroed and its last byte is never offered to gethostname, so a cut-off name
// still ends properly. On failure the empty result leaves only URIs without a host or with
// localhost accepted.
std::string localHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

XdndTarget::XdndTarget(Display* display, Window window, Window root, CFrame& frame)
    : display_(display), window_(window), root_(root), frame_(frame), hostName_(localHostName()) {
  auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
  aware_ = atom("XdndAware");
  enter_ = atom("XdndEnter");
  position_ = atom("XdndPosition");
  status_ = atom("XdndStatus");
  leave_ = atom("XdndLeave");
  drop_ = atom("XdndDrop");
  finished_ = atom("XdndFinished");
  typeList_ = atom("XdndTypeList");
  selection_ = atom("XdndSelection");
  actionCopy_ = atom("XdndActionCopy");
  incr_ = atom("INCR");
  property_ = atom("DROP_DATA");
  uriList_ = atom("text/uri-list");
  preferred_ = {uriList_, atom("UTF8_STRING"), atom("text/plain;charset=utf-8"), atom("text/plain")};
  // Xlib takes format 32 property data as an array of long, so the version must be a long even
  // where that is 64 bits wide.
  long version = kVersion;
  XChangeProperty(display_, window_, aware_, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version),
                  1);
}

XdndTarget::~XdndTarget() {
  // The frame is going away too; only the source needs to hear.
  if (phase_ == Phase::kFetching) finish(false);
}

// Returns true for a drag message even if its handler ignores it for being in the wrong phase or
// from another source. Anything else is left to the window.
bool XdndTarget::handle(const XEvent& e) {
  if (e.type == SelectionNotify) {
    const XSelectionEvent& s = e.xselection;
    if (s.requestor != window_ || s.selection != selection_) return false;
    onSelection(s);
    return true;
  }
  if (e.type != ClientMessage || e.xclient.window != window_ || e.xclient.format != 32) return false;
  const XClientMessageEvent& m = e.xclient;
  if (m.message_type == enter_) onEnter(m);
  else if (m.message_type == position_) onPosition(m);
  else if (m.message_type == leave_) onLeave(m);
  else if (m.message_type == drop_) onDrop(m);
  else return false;
  return true;
}

void XdndTarget::checkTimeout() {
  // The steady clock keeps the limit independent of changes to the system time.
  if (phase_ == Phase::kFetching && std::chrono::steady_clock::now() > deadline_) abandon(true);
}

void XdndTarget::onEnter(const XClientMessageEvent& m) {
  // The top byte holds the version and the lowest bit says whether the type list is in a property.
  // Example: 0x05000001 means version 5 with a list to read.
  auto version = static_cast<unsigned long>(m.data.l[1]) >> 24;
  if (version < kOldestVersion) return;
  // A source that vanished without leaving, or a new drag during a fetch.
  if (phase_ != Phase::kIdle) abandon(phase_ == Phase::kFetching);
  // Set only after abandon, which may still have to answer the old source, and before
  // offeredTypes, which reads the property from the new one.
  source_ = static_cast<Window>(m.data.l[0]);
  std::vector<Atom> offered = offeredTypes(m);
  candidates_.clear();
  // Looping over preferred_ rather than the offer puts the candidates in our order of preference,
  // whatever order the source used.
  for (Atom a : preferred_)
    if (std::find(offered.begin(), offered.end(), a) != offered.end()) candidates_.push_back(a);
  phase_ = Phase::kOver;
  entered_ = false;
  accepting_ = false;
}

std::vector<Atom> XdndTarget::offeredTypes(const XClientMessageEvent& enter) {
  std::vector<Atom> types;
  if (!(enter.data.l[1] & 1)) {
    // Up to three types fit in the message itself; a zero marks an unused slot.
    for (int i = 2; i < 5; ++i)
      if (enter.data.l[i]) types.push_back(static_cast<Atom>(enter.data.l[i]));
    return types;
  }
  X11ErrorTrap trap(display_);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int result = XGetWindowProperty(display_, source_, typeList_, 0, kMaxTypes, False, XA_ATOM, &type, &format, &count,
                                  &after, &data);
  if (result == Success && !trap.failed() && data && type == XA_ATOM && format == 32) {
    // Format 32 arrives as longs, however wide a long is.
    const long* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count && i < static_cast<unsigned long>(kMaxTypes); ++i)
      types.push_back(static_cast<Atom>(atoms[i]));
  }
  // Xlib may have allocated data even when the checks above turned it down, so it is freed on
  // either path.
  if (data) XFree(data);
  return types;
}

void XdndTarget::onPosition(const XClientMessageEvent& m) {
  if (phase_ != Phase::kOver || static_cast<Window>(m.data.l[0]) != source_) return;
  auto packed = static_cast<unsigned long>(m.data.l[2]);
  // Root coordinates are packed as x in the upper and y in the lower 16 bits: 0x01f400c8 is x =
  // 500, y = 200.
  int rootX = static_cast<int>((packed >> 16) & 0xffff), rootY = static_cast<int>(packed & 0xffff);
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display_, root_, window_, rootX, rootY, &x, &y, &child)) {
    // Half of INT_MIN leaves room for later arithmetic on the point without overflow.
    x = INT_MIN / 2;  // another screen: outside the frame
    y = INT_MIN / 2;
  }
  where_ = {x, y};
  // Types no view could use are refused without the views hearing of them.
  accepting_ = false;
  if (!candidates_.empty()) {
    if (!entered_) frame_.dragEnter(&hover_, where_);
    else frame_.dragMove(&hover_, where_);
    entered_ = true;
    accepting_ = frame_.getDropTarget(where_) != nullptr;
  }
  // Bit 1: send every position, there is no rectangle to skip.
  sendToSource(status_, (accepting_ ? 1 : 0) | 2, 0, 0, accepting_ ? static_cast<long>(actionCopy_) : 0);
}

void XdndTarget::onLeave(const XClientMessageEvent& m) {
  if (phase_ != Phase::kOver || static_cast<Window>(m.data.l[0]) != source_) return;
  if (entered_) frame_.dragLeave(&hover_, where_);
  reset();
}

void XdndTarget::onDrop(const XClientMessageEvent& m) {
  if (phase_ != Phase::kOver || static_cast<Window>(m.data.l[0]) != source_) return;
  // Past this test candidates_ is not empty, because accepting_ is set only when there is a
  // candidate; requestData depends on that for its index.
  if (!accepting_) {
    abandon(true);
    return;
  }
  dropTime_ = static_cast<Time>(m.data.l[2]);
  phase_ = Phase::kFetching;
  fetching_ = 0;
  // Set once per drop, so the limit covers all types tried, not each one.
  deadline_ = std::chrono::steady_clock::now() + kDataTimeout;
  requestData();
}

void XdndTarget::requestData() {
  // Removes any leftover of an earlier reply, so that what is read later belongs to this request.
  XDeleteProperty(display_, window_, property_);
  XConvertSelection(display_, selection_, candidates_[fetching_], property_, window_, dropTime_);
  XFlush(display_);
}

void XdndTarget::onSelection(const XSelectionEvent& s) {
  // A late answer for a type already given up on does not match the current candidate and is
  // ignored.
  if (phase_ != Phase::kFetching || s.target != candidates_[fetching_]) return;
  if (s.property == 0) {
    // This type could not be had; the next one may.
    if (++fetching_ < candidates_.size()) requestData();
    else abandon(true);
    return;
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // One byte more than allowed tells an oversized drop.
  constexpr long kLongs = static_cast<long>(drop_data::kMaxBytes / 4 + 1);
  // The length counts 4-byte units: 65536 / 4 + 1 = 16385, or 65540 bytes. A longer property
  // leaves after above zero and is refused here; one between the two sizes is read whole and
  // refused by containerFor.
  int result = XGetWindowProperty(display_, window_, property_, 0, kLongs, True, AnyPropertyType, &type, &format,
                                  &count, &after, &data);
  // The read above deletes the property only when it reached the end, so an oversized one has to
  // be removed separately.
  XDeleteProperty(display_, window_, property_);
  std::optional<CDragContainer> drag;
  // Data sent in parts (INCR) is only used for drops too large anyway.
  if (result == Success && data && type != incr_ && format == 8 && after == 0) {
    auto format8 = candidates_[fetching_] == uriList_ ? drop_data::Format::kUriList : drop_data::Format::kText;
    drag = drop_data::containerFor(format8, std::string_view(reinterpret_cast<const char*>(data), count), hostName_);
  }
  if (data) XFree(data);
  if (!drag) {
    abandon(true);
    return;
  }
  // The drop itself ends the hover, so no dragLeave may follow it.
  entered_ = false;
  finish(frame_.drop(&*drag, where_));
}

void XdndTarget::abandon(bool dropped) {
  if (entered_) frame_.dragLeave(&hover_, where_);
  entered_ = false;
  if (dropped) finish(false);
  else reset();
}

void XdndTarget::finish(bool accepted) {
  // Sent before reset, which clears the source_ the message is addressed to.
  sendToSource(finished_, accepted ? 1 : 0, accepted ? static_cast<long>(actionCopy_) : 0, 0, 0);
  reset();
}

void XdndTarget::sendToSource(Atom type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = display_;
  e.xclient.window = source_;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(window_);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  // The trap's destructor syncs, which both sends the message now and absorbs the error if the
  // source's window is gone.
  X11ErrorTrap trap(display_);
  XSendEvent(display_, source_, False, NoEventMask, &e);
}

void XdndTarget::reset() {
  phase_ = Phase::kIdle;
  source_ = 0;
  candidates_.clear();
  fetching_ = 0;
  entered_ = false;
  accepting_ = false;
}
