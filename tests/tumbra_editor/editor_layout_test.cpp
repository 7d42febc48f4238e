// The window that open builds: every control in build order with its kind,
// tag, rectangle and image; text styles; initial values, texts and enabled
// states; the Latency selection; a second open after close.
#include <string>
#include <vector>

#include "tests/tumbra_editor/tumbra_editor_fixture.h"

namespace {

using namespace tumbra_editor_test;

// Sorts controls by their class, not by their role: kLabel covers path labels as well as value
// labels, and kMenu covers the six slot menus as well as the latency menu. kindOf gives the same
// kinds for the real views, so the two can be compared.
enum class Kind { kKnob, kOnOff, kKick, kMenu, kLabel };

// One row of the expected layout, compared with the view at the same index in the frame. The field
// shows comes last and has a default, so rows that display no parameter can leave it out.
struct Expected {
  Kind kind;
  long tag;  // -1: no tag
  int left, top, width, height;
  int image;  // PNG id, 0: none
  std::string what;
  long shows = -1;  // value labels: the parameter whose text they show
};

// The controls in the order they are added to the frame, from the layout
// as the product defines it (written out here, not taken from the editor).
std::string named(const char* what, int number) {
  std::string out(what);
  out += ' ';
  out += std::to_string(number);
  return out;
}

// Computes the layout from slot numbers, so the order of push_back calls is itself part of what is
// checked. Tags serve as parameter indices too: the tests pass them to getParameter, and shows to
// getParameterDisplay.
std::vector<Expected> expectedControls() {
  std::vector<Expected> out;
  out.push_back({Kind::kOnOff, 49, 743, 26, 24, 32, 6, "on/off"});
  out.push_back({Kind::kLabel, -1, 731, 61, 45, 15, 16, "on/off label", 49});
  // The slot menus are collected apart because they come after the output knob and its label in
  // the frame, not among the other controls of their slot.
  std::vector<Expected> menus;
  for (int p = 1; p <= 3; ++p) {
    out.push_back({Kind::kOnOff, 80 + p, 401, 149 + 123 * (p - 1), 57, 49, 10 + p, named("link", p)});
    // Each link button is followed by its pair of slots: p = 1 gives slots 1 and 2, p = 2 gives 3
    // and 4, p = 3 gives 5 and 6.
    for (int k = 2 * p - 1; k <= 2 * p; ++k) {
      // k counts slots from 1 and decides the place, j counts from 0 and is added to the tags. For
      // k = 3, j is 2, X is 63 and Y is 247, so the volume knob has tag 8 and sits at 309, 281.
      const int j = k - 1;
      const bool odd = k % 2 == 1;
      const int X = odd ? 63 : 500;
      const int Y = k <= 2 ? 124 : k <= 4 ? 247 : 370;
      out.push_back({Kind::kKick, 18 + j, X, Y, 17, 17, 1, named("load", k)});
      out.push_back({Kind::kOnOff, 74 + j, X, Y + 19, 17, 17, 22, named("solo", k)});
      out.push_back({Kind::kKick, 56 + j, X + 18, Y + 19, 17, 17, 2, named("previous", k)});
      out.push_back({Kind::kKick, 62 + j, X + 272, Y + 19, 17, 17, 3, named("next", k)});
      out.push_back({Kind::kLabel, -1, X + 20, Y, 267, 17, odd ? 20 : 14, named("path", k)});
      menus.push_back({Kind::kMenu, 50 + j, X + 38, Y + 19, 232, 17, 15, named("menu", k)});
      out.push_back({Kind::kOnOff, 36 + j, odd ? 360 : 435, Y - 9, 58, 43, odd ? 7 : 9, named("bypass", k)});
      out.push_back({Kind::kOnOff, 68 + j, X + 5, Y + 40, 27, 27, 5, named("channel", k)});
      out.push_back({Kind::kOnOff, j, odd ? X + 48 : X + 46, Y + 43, 22, 35, odd ? 8 : 10, named("phase", k)});
      out.push_back({Kind::kKnob, 42 + j, X + 76, Y + 34, 40, 40, 4, named("delay", k)});
      out.push_back({Kind::kKnob, 24 + j, X + 118, Y + 34, 40, 40, 4, named("high-pass", k)});
      out.push_back({Kind::kKnob, 30 + j, X + 161, Y + 34, 40, 40, 4, named("low-pass", k)});
      out.push_back({Kind::kKnob, 12 + j, X + 203, Y + 34, 40, 40, 4, named("pan", k)});
      out.push_back({Kind::kKnob, 6 + j, X + 246, Y + 34, 40, 40, 4, named("volume", k)});
      // Channel, phase, delay, high-pass, low-pass, pan, volume.
      const int dx[] = {-4, 33, 76, 118, 161, 201, 245};
      // Runs parallel to dx: entry i is the parameter shown by the label at offset dx[i]. A new
      // order in one array needs the same order in the other.
      const int shows[] = {68 + j, j, 42 + j, 24 + j, 30 + j, 12 + j, 6 + j};
      for (int i = 0; i < 7; ++i)
        out.push_back({Kind::kLabel, -1, X + dx[i], Y + 72, 45, 15, 16, named("value label of", shows[i]), shows[i]});
    }
  }
  out.push_back({Kind::kKnob, 48, 686, 21, 40, 40, 4, "output"});
  out.push_back({Kind::kLabel, -1, 684, 61, 45, 15, 16, "output label", 48});
  out.insert(out.end(), menus.begin(), menus.end());
  out.push_back({Kind::kMenu, 80, 639, 27, 30, 25, 0, "latency"});
  out.push_back({Kind::kLabel, -1, 633, 61, 45, 15, 16, "latency label", 80});
  return out;
}

// Tries one class after the other and calls whatever is left a label, so kLabel means only that
// none of the four casts matched.
Kind kindOf(CView* v) {
  if (dynamic_cast<CAnimKnob*>(v)) return Kind::kKnob;
  if (dynamic_cast<COnOffButton*>(v)) return Kind::kOnOff;
  if (dynamic_cast<CKickButton*>(v)) return Kind::kKick;
  if (dynamic_cast<COptionMenu*>(v)) return Kind::kMenu;
  return Kind::kLabel;
}

// Walks the frame and the expected list together by index. One control added or removed in the
// middle would shift all later rows, so the counts are asserted first and the trace names the row
// that failed.
TEST_F(OpenEditor, BuildsEveryControlInOrderWithItsTagPlaceAndImage) {
  open();
  CFrame* frame = editor->getFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 850, 520));
  ASSERT_NE(frame->getBackground(), nullptr);
  EXPECT_EQ(frame->getBackground()->getResourceId(), 128);
  const std::vector<Expected> expected = expectedControls();
  // 135 is 2 for on/off, 3 links, 6 slots of 20 controls (13 plus 7 value labels), 2 for output, 6
  // slot menus and 2 for latency. This checks the table itself before it is used on the frame.
  ASSERT_EQ(expected.size(), 135u);
  ASSERT_EQ(frame->getNbViews(), 135);
  for (int i = 0; i < 135; ++i) {
    const Expected& e = expected[static_cast<std::size_t>(i)];
    CView* v = frame->getView(i);
    SCOPED_TRACE(std::to_string(i) + ": " + e.what);
    EXPECT_EQ(kindOf(v), e.kind);
    EXPECT_EQ(v->getViewSize(), CRect::fromSize(e.left, e.top, e.width, e.height));
    if (e.image) {
      ASSERT_NE(v->getBackground(), nullptr);
      EXPECT_EQ(v->getBackground()->getResourceId(), e.image);
      EXPECT_TRUE(v->getBackground()->isLoaded());
    } else {
      EXPECT_EQ(v->getBackground(), nullptr);
    }
    auto* c = dynamic_cast<CControl*>(v);
    ASSERT_NE(c, nullptr);
    // Controls with a tag must report to the editor. Labels carry no tag and must have no
    // listener; their tag value is not checked.
    if (e.tag >= 0) {
      EXPECT_EQ(c->getTag(), e.tag);
      EXPECT_EQ(c->getListener(), editor);
    } else {
      EXPECT_EQ(c->getListener(), nullptr);
    }
    // 201 images of 40 pixels each make up the full 8040-pixel height of image 4, which the image
    // size test expects.
    if (auto* knob = dynamic_cast<CAnimKnob*>(v)) {
      EXPECT_EQ(knob->getSubPixmaps(), 201);
      EXPECT_EQ(knob->getHeightOfOneImage(), 40);
    }
    if (auto* kick = dynamic_cast<CKickButton*>(v)) {
      EXPECT_EQ(kick->getHeightOfOneImage(), 17);
    }
  }
}

TEST(TumbraEditorImages, EachPngHasItsFixedSize) {
  struct Size {
    int id, width, height;
  };
  // Images of on/off buttons hold two states stacked, so they are twice as high as the control:
  // image 6 is 64 high for a button of 32. Images 1 to 3 belong to kick buttons and are as high as
  // the button, 17.
  const Size sizes[] = {{1, 17, 17},   {2, 17, 17},   {3, 17, 17},   {4, 40, 201 * 40}, {5, 27, 54},
                        {6, 24, 64},   {7, 58, 86},   {8, 22, 70},   {9, 58, 86},       {10, 22, 70},
                        {11, 57, 98},  {12, 57, 98},  {13, 57, 98},  {14, 232, 17},     {15, 232, 17},
                        {16, 45, 15},  {20, 267, 17}, {22, 17, 34},  {128, 850, 520}};
  for (const Size& s : sizes) {
    auto* b = new CBitmap(s.id);
    EXPECT_TRUE(b->isLoaded()) << s.id;
    EXPECT_EQ(b->getWidth(), s.width) << s.id;
    EXPECT_EQ(b->getHeight(), s.height) << s.id;
    // Bitmaps are reference counted; this gives up the reference that new created, in place of
    // delete.
    b->forget();
  }
}

TEST_F(OpenEditor, TextControlsUseTheSmallerFaceInTheirColoursAndAlignment) {
  open();
  EXPECT_STREQ(fontTableEntry(kNormalFontSmaller).face, "Lucida Sans Unicode");
  EXPECT_EQ(fontTableEntry(kNormalFontSmaller).size, 10);
  EXPECT_STREQ(fontTableEntry(3).face, "Courier New");
  CFrame* frame = editor->getFrame();
  for (int i = 0; i < frame->getNbViews(); ++i) {
    auto* d = dynamic_cast<CParamDisplay*>(frame->getView(i));
    if (!d) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(d->getFont(), kNormalFontSmaller);
    const bool latency = d == editor->latencyMenu;
    // Menus pass the CParamDisplay cast too, so they are told apart here. Slot menus are
    // left-aligned and the latency menu is centred; among labels only the path labels, recognised
    // by their width of 267, are left-aligned.
    const bool leftAligned = dynamic_cast<COptionMenu*>(d) ? !latency : d->getViewSize().width() == 267;
    EXPECT_EQ(d->getHoriAlign(), leftAligned ? kLeftText : kCenterText);
    EXPECT_EQ(d->getFontColor(), latency ? kBlackCColor : kWhiteCColor);
    if (latency) {
      EXPECT_EQ(d->getBackColor(), kWhiteCColor);
      EXPECT_EQ(d->getFrameColor(), kBlackCColor);
    }
  }
  ASSERT_EQ(editor->latencyMenu->getNbEntries(), 4);
  const char* const entries[] = {"64", "128", "256", "512"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(editor->latencyMenu->getEntry(i), entries[i]);
}

// Every value parameter gets its own value first, so that a control that
// reads the wrong index shows up.
TEST_F(OpenEditor, ControlsStartFromTheEffectsValuesAndTexts) {
  // The values are set before open, so the controls can only get them by reading the effect. The
  // two-state groups use different patterns over the slots (phase 010101, bypass 011011, channel
  // 000111), so a mix-up between groups shows as well.
  for (int j = 0; j < 6; ++j) {
    t->setParameter(j, j % 2 ? 1.0f : 0.0f);            // phase
    t->setParameter(6 + j, 0.1f + 0.1f * j);             // volume
    t->setParameter(12 + j, 0.05f + 0.15f * j);          // pan
    t->setParameter(24 + j, 0.2f + 0.1f * j);            // high-pass
    t->setParameter(30 + j, 0.9f - 0.1f * j);            // low-pass
    t->setParameter(36 + j, j % 3 ? 1.0f : 0.0f);        // bypass
    t->setParameter(42 + j, 0.12f * j);                  // delay
    t->setParameter(68 + j, j >= 3 ? 1.0f : 0.0f);       // channel
  }
  t->setParameter(75, 1.0f);  // solo 2
  t->setParameter(48, 0.8f);
  t->setParameter(49, 0.0f);
  t->setParameter(83, 1.0f);
  open();
  CFrame* frame = editor->getFrame();
  for (int i = 0; i < frame->getNbViews(); ++i) {
    auto* c = dynamic_cast<CControl*>(frame->getView(i));
    const long tag = c->getTag();
    if (dynamic_cast<CAnimKnob*>(c) || dynamic_cast<COnOffButton*>(c)) {
      EXPECT_EQ(c->getValue(), t->getParameter(static_cast<VstInt32>(tag))) << "tag " << tag;
    } else if (dynamic_cast<CKickButton*>(c)) {
      // Kick buttons start at 0 whatever the effect holds, so they are not compared with a
      // parameter.
      EXPECT_EQ(c->getValue(), 0.0f) << "tag " << tag;
    }
  }
  EXPECT_EQ(editor->soloButton[1]->getValue(), 1.0f);
  EXPECT_EQ(editor->soloButton[0]->getValue(), 0.0f);

  char text[64];
  // Clears the buffer on each call, so text left from the previous parameter cannot make a
  // comparison pass.
  auto display = [&](VstInt32 i) {
    std::memset(text, 0, sizeof text);
    t->getParameterDisplay(i, text);
    return std::string(text);
  };
  for (int j = 0; j < 6; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(editor->channelLabel[j]->getText(), display(68 + j));
    EXPECT_EQ(editor->phaseLabel[j]->getText(), display(j));
    EXPECT_EQ(editor->delayLabel[j]->getText(), display(42 + j));
    EXPECT_EQ(editor->highPassLabel[j]->getText(), display(24 + j));
    EXPECT_EQ(editor->lowPassLabel[j]->getText(), display(30 + j));
    EXPECT_EQ(editor->panLabel[j]->getText(), display(12 + j));
    EXPECT_EQ(editor->volumeLabel[j]->getText(), display(6 + j));
  }
  EXPECT_EQ(editor->onOffLabel->getText(), display(49));
  EXPECT_EQ(editor->outputLabel->getText(), display(48));
  EXPECT_EQ(editor->latencyLabel->getText(), display(80));
  // And each text where it belongs: the label at each place shows its
  // parameter.
  const std::vector<Expected> expected = expectedControls();
  ASSERT_EQ(frame->getNbViews(), static_cast<int>(expected.size()));
  // The checks above go through the editor's members and would not notice two labels that had
  // swapped places. This loop goes by position in the frame instead.
  for (int i = 0; i < frame->getNbViews(); ++i) {
    const Expected& e = expected[static_cast<std::size_t>(i)];
    if (e.shows < 0) continue;
    auto* label = dynamic_cast<CTextLabel*>(frame->getView(i));
    ASSERT_NE(label, nullptr) << e.what;
    EXPECT_EQ(label->getText(), display(static_cast<VstInt32>(e.shows))) << e.what;
  }
}

TEST_F(OpenEditor, WithoutFoldersEveryMenuAndStepButtonStaysOffAndThePathsEmpty) {
  open();
  for (int j = 0; j < 6; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(editor->cabMenu[j]->getNbEntries(), 0);
    EXPECT_FALSE(editor->cabMenu[j]->getMouseEnabled());
    EXPECT_FALSE(editor->previousButton[j]->getMouseEnabled());
    EXPECT_FALSE(editor->nextButton[j]->getMouseEnabled());
    EXPECT_TRUE(editor->loadButton[j]->getMouseEnabled());
    // EXPECT_STREQ tells a null pointer from an empty string, so the label must hold an actual
    // empty text.
    EXPECT_STREQ(editor->pathLabel[j]->getText(), "");
  }
}

// Folders come from the program through the effect's answer to 9999.
TEST_F(OpenEditor, AFolderOfThreeCharactersIsListedAndOneOfTwoIsNot) {
  // The slot argument of setSlotFile counts from 1 here, while menuIndex and the editor's arrays
  // count from 0: slot 2 is checked at index 1, slot 3 at index 2 and slot 4 at index 3.
  WavFolder files;
  files.wav("a.wav", 1);
  files.wav("b.wav", 2);
  t->setSlotFile(2, files.folder(), "b.wav");
  t->current().menuIndex[1] = 1;
  t->setSlotFile(3, "ab", "");
  t->setSlotFile(4, "/x/", "");
  open();
  EXPECT_EQ(editor->cabMenu[1]->getNbEntries(), 2);
  EXPECT_EQ(editor->cabMenu[1]->getCurrent(), 1);
  EXPECT_TRUE(editor->cabMenu[1]->getMouseEnabled());
  EXPECT_TRUE(editor->previousButton[1]->getMouseEnabled());
  EXPECT_TRUE(editor->nextButton[1]->getMouseEnabled());
  EXPECT_EQ(std::string(editor->pathLabel[1]->getText()), "..." + files.folder());

  // Too short to be kept as the editor's copy: nothing to list or show.
  EXPECT_FALSE(editor->cabMenu[2]->getMouseEnabled());
  EXPECT_FALSE(editor->nextButton[2]->getMouseEnabled());
  EXPECT_STREQ(editor->pathLabel[2]->getText(), "");

  // Listed although it does not exist: an empty menu that can be used.
  EXPECT_TRUE(editor->cabMenu[3]->getMouseEnabled());
  EXPECT_EQ(editor->cabMenu[3]->getNbEntries(), 0);
  EXPECT_STREQ(editor->pathLabel[3]->getText(), ".../x/");
}

struct LatencyOpenCase {
  float stored;
  int entry;
};

class LatencyAtOpen : public OpenEditor, public ::testing::WithParamInterface<LatencyOpenCase> {};

TEST_P(LatencyAtOpen, SelectsTheEntryOfTheStoredValue) {
  // Stored as received while no editor listens, as during construction.
  t->attachEditor(nullptr);
  // The value must go in while the editor is detached, and the editor must be attached again
  // before open.
  t->setParameter(80, GetParam().stored);
  t->attachEditor(&editor->link());
  open();
  EXPECT_EQ(editor->latencyMenu->getCurrent(), GetParam().entry) << GetParam().stored;
}

// The range is split into quarters, each starting at its lower bound: 0.4999 still gives entry 1,
// 0.5 gives entry 2. 1.0 stays in the last entry, 3, instead of starting a fifth.
INSTANTIATE_TEST_SUITE_P(Boundaries, LatencyAtOpen,
                         ::testing::Values(LatencyOpenCase{0.0f, 0}, LatencyOpenCase{0.2499f, 0},
                                           LatencyOpenCase{0.25f, 1}, LatencyOpenCase{0.4999f, 1},
                                           LatencyOpenCase{0.5f, 2}, LatencyOpenCase{0.7499f, 2},
                                           LatencyOpenCase{0.75f, 3}, LatencyOpenCase{1.0f, 3}));

TEST_F(OpenEditor, CloseClearsEveryReferenceAndASecondOpenReadsTheEffectAgain) {
  open();
  editor->close();
  EXPECT_FALSE(editor->isOpen());
  EXPECT_EQ(editor->volumeKnob[0], nullptr);
  EXPECT_EQ(editor->cabMenu[5], nullptr);
  EXPECT_EQ(editor->latencyMenu, nullptr);
  EXPECT_EQ(editor->linkButton[2], nullptr);
  editor->close();  // harmless twice
  // Changed while the window is closed, so the new knob shows 0.9 only if the second open reads
  // the effect again. The count of 135 also shows that no controls were added twice.
  t->setParameter(6, 0.9f);
  open();
  ASSERT_EQ(editor->getFrame()->getNbViews(), 135);
  EXPECT_EQ(editor->volumeKnob[0]->getValue(), t->getParameter(6));
  EXPECT_EQ(editor->volumeKnob[0]->getValue(), 0.9f);
}

// Uses no OpenEditor fixture and never calls open, so the size must be available without a frame.
// Only the differences are checked, which leaves the rectangle's origin free.
TEST(TumbraEditor, TheRectangleIsTheBackgroundsSizeBeforeAnyOpen) {
  EditorProbe t;
  SDEditor& e = editorOf(t);
  ERect* r = nullptr;
  ASSERT_TRUE(e.getRect(&r));
  EXPECT_EQ(r->right - r->left, 850);
  EXPECT_EQ(r->bottom - r->top, 520);
  EXPECT_EQ(t.getEditor(), &e);
}

}  // namespace
