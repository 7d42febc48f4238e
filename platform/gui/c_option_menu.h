// A pop-up menu of text entries. Its value is the raw index of the current
// entry (0, 1, 2, ...; −1 when none), which is what the listener receives
// when the user chooses one.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/c_param_display.h"

class COptionMenu : public CParamDisplay {
 public:
  static constexpr int kMaxEntries = 1024;
  static constexpr int kMaxEntryLength = 255;  // characters; longer entries are cut

  COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
              CBitmap* backgroundWhenClicked = nullptr, long style = 0);
  ~COptionMenu() override;

  // Appends (index −1 or past the end) or inserts at index; false when the
  // menu is full. The first entry of a menu with no selection becomes
  // current.
  bool addEntry(const char* text, long index = -1);
  // Empties the menu; the current index becomes −1.
  bool removeAllEntry();
  int getNbEntries() const { return static_cast<int>(entries_.size()); }

  // Selects entry index only when it exists; otherwise changes nothing.
  bool setCurrent(long index, bool countSeparator = true);
  // The current index or −1; copies the entry's text into text when given
  // and an entry is selected (at most kMaxEntryLength characters and a
  // terminator).
  long getCurrent(char* text = nullptr, bool countSeparator = true) const;
  // Index of the first entry equal to text, byte for byte, else −1.
  long getIndex(const char* text) const;
  // The text of entry index, or empty when there is none.
  std::string getEntry(long index) const;
  bool getEntry(long index, char* text) const;

  // The value is the current index: setting it selects that entry.
  void setValue(float value) override;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  bool onWheel(const CPoint&, float, const long&) override { return false; }

  // The user chose index in the pop-up list.
  void chooseEntry(long index);

 protected:
  std::string displayText() const override;

 private:
  std::vector<std::string> entries_;
  long current_ = -1;
  CBitmap* backgroundWhenClicked_;
};
