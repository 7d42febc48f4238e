// The window that open builds: every control in build order with its kind,
// tag, rectangle, image and image count, and its initial value; the images'
// fixed sizes; every state of every control drawn differently.
#include <set>
#include <string>

#include "tests/editor_support/image_strips.h"
#include "tests/sindra_editor/sindra_editor_fixture.h"

namespace {

using namespace sindra_editor_test;

enum class Kind { kKnob, kVerticalSwitch, kOnOff, kHorizontalSwitch };

struct Expected {
  Kind kind;
  long tag;
  int left, top, right, bottom;
  int image;
  int images;  // knob frames or switch positions; 2 for the on/off button
  const char* what;
};

// Written out from the product's layout, not taken from the editor.
const Expected kControls[] = {
    {Kind::kKnob, 0, 50, 226, 102, 278, 5, 101, "Input"},
    {Kind::kKnob, 3, 241, 226, 293, 278, 5, 101, "Drive"},
    {Kind::kKnob, 4, 293, 226, 345, 278, 5, 101, "Low"},
    {Kind::kKnob, 5, 345, 226, 397, 278, 5, 101, "Mid"},
    {Kind::kKnob, 6, 397, 226, 449, 278, 5, 101, "High"},
    {Kind::kKnob, 7, 449, 226, 501, 278, 5, 101, "Presence"},
    {Kind::kKnob, 8, 501, 226, 553, 278, 5, 101, "Power Amp"},
    {Kind::kKnob, 12, 553, 226, 605, 278, 5, 101, "Resonance"},
    {Kind::kKnob, 9, 605, 226, 657, 278, 5, 101, "Volume"},
    {Kind::kVerticalSwitch, 1, 112, 233, 144, 275, 1, 2, "Orange/Red"},
    {Kind::kVerticalSwitch, 2, 199, 230, 231, 276, 2, 3, "Vintage/Raw/Modern"},
    {Kind::kOnOff, 10, 604, 21, 676, 26, 4, 2, "Mono/Stereo"},
    {Kind::kHorizontalSwitch, 11, 500, 21, 547, 26, 3, 3, "2x/4x/8x"},
};

// Width and height of each image resource.
struct ImageSize {
  int id, width, height, images;
};
const ImageSize kImages[] = {{1, 32, 84, 2}, {2, 32, 138, 3}, {3, 47, 15, 3}, {4, 72, 10, 2}, {5, 52, 5252, 101}};

Kind kindOf(CView* v) {
  if (dynamic_cast<CAnimKnob*>(v)) return Kind::kKnob;
  if (dynamic_cast<CVerticalSwitch*>(v)) return Kind::kVerticalSwitch;
  if (dynamic_cast<CHorizontalSwitch*>(v)) return Kind::kHorizontalSwitch;
  EXPECT_NE(dynamic_cast<COnOffButton*>(v), nullptr);
  return Kind::kOnOff;
}

TEST_F(OpenEditor, BuildsEveryControlInOrderWithItsTagPlaceImageAndValue) {
  // A value of its own for every parameter, so a control that reads the
  // wrong index shows up; the switches at values that are positions.
  const float values[13] = {0.11f, 1.0f, 0.5f, 0.23f, 0.34f, 0.45f, 0.56f, 0.67f, 0.78f, 0.89f, 1.0f, 0.5f, 0.05f};
  // The switches first: a channel or mode change recalls the knobs.
  for (int i : {1, 2, 10, 11, 0, 3, 4, 5, 6, 7, 8, 9, 12}) effect->setParameter(i, values[i]);
  open();
  CFrame* frame = editor->getFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 707, 321));
  ASSERT_NE(frame->getBackground(), nullptr);
  EXPECT_EQ(frame->getBackground()->getResourceId(), 128);
  ASSERT_EQ(frame->getNbViews(), 13);
  for (int i = 0; i < 13; ++i) {
    const Expected& e = kControls[i];
    SCOPED_TRACE(std::to_string(i) + ": " + e.what);
    CView* v = frame->getView(i);
    EXPECT_EQ(kindOf(v), e.kind);
    EXPECT_EQ(v->getViewSize(), CRect(e.left, e.top, e.right, e.bottom));
    ASSERT_NE(v->getBackground(), nullptr);
    EXPECT_EQ(v->getBackground()->getResourceId(), e.image);
    for (const ImageSize& size : kImages)
      if (size.id == e.image) {
        EXPECT_EQ(v->getBackground()->getWidth(), size.width);
        EXPECT_EQ(v->getBackground()->getHeight(), size.height);
      }
    auto* c = dynamic_cast<CControl*>(v);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTag(), e.tag);
    EXPECT_EQ(c->getListener(), editor);
    EXPECT_EQ(c->getValue(), effect->getParameter(static_cast<VstInt32>(e.tag)));
    EXPECT_EQ(c->getValue(), values[e.tag]);
    if (auto* knob = dynamic_cast<CAnimKnob*>(v)) {
      EXPECT_EQ(knob->getSubPixmaps(), e.images);
      EXPECT_EQ(knob->getHeightOfOneImage(), 52);
    }
    if (auto* s = dynamic_cast<CSwitchBase*>(v)) {
      EXPECT_EQ(s->getMaxPositions(), e.images);
    }
    if (auto* b = dynamic_cast<COnOffButton*>(v)) {
      EXPECT_EQ(b->getStyle(), 0);
    }
  }
  // The members name the same controls.
  const std::pair<CControl*, long> members[] = {
      {editor->inputControl, 0},     {editor->driveControl, 3},     {editor->lowControl, 4},
      {editor->midControl, 5},       {editor->highControl, 6},      {editor->presenceControl, 7},
      {editor->powerAmpControl, 8},  {editor->resonanceControl, 12}, {editor->volumeControl, 9},
      {editor->channelSwitch, 1},    {editor->modeSwitch, 2},       {editor->stereoButton, 10},
      {editor->oversamplingSwitch, 11}};
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(members[i].first, frame->getView(i)) << i;
    EXPECT_EQ(members[i].first->getTag(), members[i].second) << i;
  }
}

TEST_F(OpenEditor, CloseClearsTheMembersAndOpenBuildsAgain) {
  open();
  editor->close();
  editor->close();  // twice is harmless
  for (CControl* c : {static_cast<CControl*>(editor->inputControl), static_cast<CControl*>(editor->volumeControl),
                      static_cast<CControl*>(editor->channelSwitch), static_cast<CControl*>(editor->stereoButton),
                      static_cast<CControl*>(editor->oversamplingSwitch)})
    EXPECT_EQ(c, nullptr);
  effect->setParameter(4, 0.9f);
  open();
  EXPECT_EQ(editor->getFrame()->getNbViews(), 13);
  EXPECT_EQ(editor->lowControl->getValue(), 0.9f);
}

TEST_F(OpenEditor, RepeatedOpenAndCloseKeepNoImagesOrViews) {
  EXPECT_EQ(editor_support::objectsLeftByOpenAndClose(*editor, 40), 0);
}

TEST(SindraEditorImages, HaveTheirFixedSizesAndEveryStateItsOwnPicture) {
  for (const ImageSize& s : kImages) {
    editor_support::expectStripOfDistinctImages(s.id, s.width, s.height, s.images);
  }
  auto* background = new CBitmap(128);
  EXPECT_EQ(background->getWidth(), 707);
  EXPECT_EQ(background->getHeight(), 321);
  background->forget();
}

// What the window shows in a rectangle.
std::vector<std::uint32_t> crop(const std::vector<std::uint32_t>& window, const CRect& r) {
  std::vector<std::uint32_t> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(window[static_cast<std::size_t>(y) * 707 + x]);
  return out;
}

TEST_F(OpenEditor, EverySwitchPositionLooksDifferentInTheWindow) {
  open();
  for (int i = 9; i < 13; ++i) {
    const Expected& e = kControls[i];
    SCOPED_TRACE(e.what);
    std::set<std::vector<std::uint32_t>> seen;
    for (int p = 0; p < e.images; ++p) {
      effect->setParameter(static_cast<VstInt32>(e.tag), static_cast<float>(p) / static_cast<float>(e.images - 1));
      seen.insert(crop(snapshot(), CRect(e.left, e.top, e.right, e.bottom)));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(e.images));
  }
}

}  // namespace
