/*
 * Keeps a list of texts and one selected index, mirrored in value_ as a raw float, so current_ and
 * value_ must change together. A left press asks the frame to open the list; the choice comes back
 * through chooseEntry, which selects the entry and reports it as one complete edit. Selecting
 * through setCurrent or setValue does not notify the listener.
 */
#include "platform/gui/c_option_menu.h"

#include <cmath>
#include <cstring>

#include "platform/gui/c_bitmap.h"
#include "platform/gui/c_frame.h"
#include "platform/gui/popup_list.h"

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         CBitmap* backgroundWhenClicked, long style)
    : CParamDisplay(size, background, style), backgroundWhenClicked_(backgroundWhenClicked) {
  setListener(listener);
  setTag(tag);
  setMouseEnabled(true);
  align_ = kLeftText;
  value_ = -1.0f;
  min_ = -1.0f;
  max_ = -1.0f;
  if (backgroundWhenClicked_) backgroundWhenClicked_->remember();
}

COptionMenu::~COptionMenu() {
  if (backgroundWhenClicked_) backgroundWhenClicked_->forget();
}

bool COptionMenu::addEntry(const char* text, long index) {
  if (getNbEntries() >= kMaxEntries) return false;
  std::string entry(text ? text : "");
  if (entry.size() > static_cast<std::size_t>(kMaxEntryLength)) entry.resize(kMaxEntryLength);
  if (index < 0 || index >= getNbEntries()) {
    entries_.push_back(std::move(entry));
  } else {
    entries_.insert(entries_.begin() + index, std::move(entry));
    // An insert at or before the selection moves it along: with entry 1 selected, inserting at 0
    // makes current_ 2, the same text as before.
    if (current_ >= index) ++current_;
  }
  max_ = static_cast<float>(getNbEntries() - 1);
  if (current_ < 0) current_ = 0;
  value_ = static_cast<float>(current_);
  setDirty(true);
  return true;
}

bool COptionMenu::removeAllEntry() {
  entries_.clear();
  current_ = -1;
  value_ = -1.0f;
  max_ = -1.0f;
  setDirty(true);
  return true;
}

bool COptionMenu::setCurrent(long index, bool /*countSeparator*/) {
  if (index < 0 || index >= getNbEntries()) return false;
  if (index != current_) setDirty(true);
  current_ = index;
  value_ = static_cast<float>(index);
  return true;
}

long COptionMenu::getCurrent(char* text, bool /*countSeparator*/) const {
  if (text && current_ >= 0) {
    const std::string& e = entries_[static_cast<std::size_t>(current_)];
    // The caller's buffer must hold the text and its terminator, up to 256 bytes; with nothing
    // selected it is left untouched.
    std::memcpy(text, e.c_str(), e.size() + 1);
  }
  return current_;
}

long COptionMenu::getIndex(const char* text) const {
  if (!text) return -1;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i] == text) return static_cast<long>(i);
  return -1;
}

std::string COptionMenu::getEntry(long index) const {
  if (index < 0 || index >= getNbEntries()) return {};
  return entries_[static_cast<std::size_t>(index)];
}

bool COptionMenu::getEntry(long index, char* text) const {
  if (!text || index < 0 || index >= getNbEntries()) return false;
  const std::string& e = entries_[static_cast<std::size_t>(index)];
  std::memcpy(text, e.c_str(), e.size() + 1);
  return true;
}

void COptionMenu::setValue(float value) {
  // A value that names no entry (NaN, out of range) leaves the selection.
  if (std::isnan(value)) return;
  // Rounds to the nearest index, so 1.6 selects entry 2 if it exists.
  setCurrent(std::lround(value));
}

std::string COptionMenu::displayText() const { return getEntry(current_); }

void COptionMenu::draw(CDrawContext* context) {
  bool open = frame_ && frame_->getPopup() && &frame_->getPopup()->menu() == this;
  CBitmap* saved = background_;
  // Lends the clicked image to the base drawing, after which background_ is restored; no reference
  // changes hands, because the menu holds its own on the clicked image.
  if (open && backgroundWhenClicked_) background_ = backgroundWhenClicked_;
  CParamDisplay::draw(context);
  background_ = saved;
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const long& buttons) {
  if (!(buttons & kLButton) || !frame_) return kMouseEventNotHandled;
  frame_->openPopup(*this);
  setDirty(true);
  return kMouseEventHandled;
}

void COptionMenu::chooseEntry(long index) {
  // Marked before selecting, because setCurrent marks nothing when the same entry is chosen again,
  // yet the clicked image must give way to the normal one.
  setDirty(true);
  if (!setCurrent(index)) return;
  beginEdit();
  notifyListener();
  endEdit();
}
