// The option menu's entry semantics that the editors rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/c_option_menu.h"

namespace {

// Checks how COptionMenu keeps its list and its current index in step while entries are added,
// selected, looked up and removed. A table covers selection and exact look-up, and separate tests
// cover the text copy, clearing, the limits and the link to the control's value. The menu is
// reference counted, so the holder releases it with forget() and not with delete, even when an
// ASSERT leaves a test early.
struct MenuHolder {
  COptionMenu* menu = new COptionMenu(CRect(0, 0, 80, 18), nullptr, 0);
  ~MenuHolder() { menu->forget(); }
};

struct Step {
  const char* what;
  std::vector<std::string> entries;  // added in order to an empty menu
  long setCurrentTo;                 // -2: no setCurrent call
  long expectedCurrent;
  const char* lookUp;
  long expectedIndex;
};

class OptionMenuCase : public testing::TestWithParam<Step> {};

TEST_P(OptionMenuCase, SelectionAndLookUp) {
  const Step& s = GetParam();
  MenuHolder h;
  for (const std::string& e : s.entries) ASSERT_TRUE(h.menu->addEntry(e.c_str()));
  // -2 stands for no call, because -1 is itself an index under test.
  if (s.setCurrentTo != -2) h.menu->setCurrent(s.setCurrentTo);
  EXPECT_EQ(h.menu->getCurrent(), s.expectedCurrent) << s.what;
  EXPECT_EQ(h.menu->getNbEntries(), static_cast<int>(s.entries.size()));
  EXPECT_EQ(h.menu->getIndex(s.lookUp), s.expectedIndex) << s.what;
}

// With entries "a" and "b" the valid indices are 0 and 1, so 2 and -1 both leave the current entry
// at 0. Look-up ignores the selection: with the second "x" current at 2, the answer is still 0.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionMenuCase,
    testing::Values(Step{"empty menu selects nothing", {}, -2, -1, "a", -1},
                    Step{"first entry becomes current", {"a", "b"}, -2, 0, "b", 1},
                    Step{"valid index selects", {"a", "b", "c"}, 2, 2, "c", 2},
                    Step{"index past the end changes nothing", {"a", "b"}, 2, 0, "a", 0},
                    Step{"negative index changes nothing", {"a", "b"}, -1, 0, "a", 0},
                    Step{"setCurrent on empty menu stays -1", {}, 0, -1, "", -1},
                    Step{"lookup is exact and case-sensitive", {"Cab.wav", "cab.wav"}, -2, 0, "cab.wav", 1},
                    Step{"lookup finds the first of equal entries", {"x", "y", "x"}, 2, 2, "x", 0},
                    Step{"prefix is not a match", {"cabinet"}, -2, 0, "cab", -1}));

TEST(OptionMenu, GetCurrentCopiesTextOnlyWhenSelected) {
  MenuHolder h;
  char text[300] = "unchanged";
  // Nothing is selected, so the buffer must keep its old text; a caller has to test for -1 before
  // using it.
  EXPECT_EQ(h.menu->getCurrent(text), -1);
  EXPECT_STREQ(text, "unchanged");
  h.menu->addEntry("64");
  h.menu->addEntry("128");
  h.menu->setCurrent(1);
  EXPECT_EQ(h.menu->getCurrent(text), 1);
  EXPECT_STREQ(text, "128");
}

TEST(OptionMenu, RemoveAllEntryEmptiesAndSelectsNone) {
  MenuHolder h;
  h.menu->addEntry("a");
  h.menu->addEntry("b");
  h.menu->setCurrent(1);
  h.menu->removeAllEntry();
  EXPECT_EQ(h.menu->getNbEntries(), 0);
  EXPECT_EQ(h.menu->getCurrent(), -1);
  // Refilled, the first entry is current again.
  h.menu->addEntry("c");
  EXPECT_EQ(h.menu->getCurrent(), 0);
}

TEST(OptionMenu, HoldsAtMost1024EntriesOf255Characters) {
  MenuHolder h;
  for (int i = 0; i < COptionMenu::kMaxEntries; ++i) ASSERT_TRUE(h.menu->addEntry(std::to_string(i).c_str()));
  EXPECT_FALSE(h.menu->addEntry("one too many"));
  // The literal pins the limit itself; the loop above would follow any change of kMaxEntries.
  EXPECT_EQ(h.menu->getNbEntries(), 1024);
  EXPECT_EQ(h.menu->getIndex("one too many"), -1);

  MenuHolder longer;
  std::string text(300, 'w');
  longer.menu->addEntry(text.c_str());
  // Larger than the uncut 300 characters, so a missing cut would show as a wrong string and not
  // overrun the buffer.
  char out[400];
  longer.menu->getCurrent(out);
  EXPECT_EQ(std::string(out), std::string(255, 'w'));
}

TEST(OptionMenu, ValueIsTheCurrentIndex) {
  MenuHolder h;
  EXPECT_EQ(h.menu->getValue(), -1.0f);
  h.menu->addEntry("a");
  h.menu->addEntry("b");
  h.menu->addEntry("c");
  h.menu->setValue(2.0f);
  EXPECT_EQ(h.menu->getCurrent(), 2);
  EXPECT_EQ(h.menu->getValue(), 2.0f);
  h.menu->setValue(7.0f);  // no such entry
  // A value without an entry is ignored, not clamped to the last index.
  EXPECT_EQ(h.menu->getCurrent(), 2);
}

}  // namespace
