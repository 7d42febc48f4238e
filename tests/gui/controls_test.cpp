// Each control's value logic through the frame's pointer input, and what it
// draws compared pixel for pixel with the frame of its filmstrip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gui/gui.h"
#include "test_support.h"
#include "tests/gui/fixtures/fixture_layout.h"

namespace {

using namespace fixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each test gets a fresh frame with the background drawn and an empty listener. Tests add controls
// by raw pointer and don't delete them; TearDown deletes just the frame. The listener is a member,
// so it is still alive while the frame is being deleted.
class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The knob mode is global, so it is set for each test; otherwise the drag distances could
    // depend on what ran before.
    setGlobalKnobMode(kLinearMode);
    frame = new CFrame(CRect(0, 0, kBackgroundWidth, kBackgroundHeight), nullptr, nullptr);
    Forget<CBitmap> bg{new CBitmap(128)};
    ASSERT_TRUE(bg->isLoaded());
    frame->setBackground(bg.get());
    frame->update();
    // Copied before any control is added, so it can serve as the backdrop for the expected
    // composites and as the picture of an untouched area.
    background = frame->pixels();
  }
  void TearDown() override { delete frame; }

  template <typename T>
  T* add(T* control) {
    frame->addView(control);
    return control;
  }
  // Press and release at one point; the 0 on release means that no button is held any more.
  void click(CPoint p) {
    frame->mouseDown(p, kLButton);
    frame->mouseUp(p, 0);
  }
  // Updates first, since a changed value reaches the pixels only when the frame redraws.
  PixelBuffer shown(const CRect& r) {
    frame->update();
    return crop(frame->pixels(), r);
  }

  CFrame* frame = nullptr;
  PixelBuffer background;
  RecordingListener listener;
};

TEST_F(ControlsTest, KnobShowsRoundedFrameOfItsValue) {
  Forget<CBitmap> strip{new CBitmap(kKnobPng)};
  // The cases below address image n at y = n * 40, which holds only if the strip has exactly this
  // height.
  ASSERT_EQ(strip->getHeight(), kKnobFrames * 40);
  auto* knob = add(new CAnimKnob(kKnobRect, &listener, 0, kKnobFrames, 40, strip.get()));
  struct Case {
    float value;
    int image;
  };
  // round(v·30); NaN and out-of-range values draw the nearest valid frame.
  for (Case c : {Case{0.0f, 0}, Case{1.0f, 30}, Case{0.5f, 15}, Case{0.51f, 15}, Case{0.52f, 16}, Case{1.0f / 60, 1},
                 Case{0.0166f, 0}, Case{-3.0f, 0}, Case{7.0f, 30}, Case{kNaN, 0},
                 Case{std::numeric_limits<float>::infinity(), 30}}) {
    knob->setValue(c.value);
    EXPECT_EQ(knob->currentImage(), c.image) << c.value;
    EXPECT_EQ(shown(kKnobRect), expectedComposite(background, kKnobRect, strip->pixels(), CPoint(0, c.image * 40)))
        << "value " << c.value;
  }
}

// 50 pixels up add 0.25, so the full range takes 200 pixels. From 0.25 the knob goes to 0.5, and
// 500 pixels below the start is far past the lower end, so it stops at 0.
TEST_F(ControlsTest, KnobDragsLinearlyUpward) {
  Forget<CBitmap> strip{new CBitmap(kKnobPng)};
  auto* knob = add(new CAnimKnob(kKnobRect, &listener, 7, strip.get()));
  ASSERT_EQ(knob->getSubPixmaps(), kKnobFrames);  // counted from the strip
  knob->setValue(0.25f);
  CPoint start(40, 50);
  frame->mouseDown(start, kLButton);
  frame->mouseMoved(CPoint(40, 50 - 50), kLButton);  // a quarter of the range up
  frame->mouseMoved(CPoint(90, 50 - 50), kLButton);  // sideways changes nothing
  frame->mouseMoved(CPoint(40, 50 + 500), kLButton);  // far down: clamped to 0
  frame->mouseUp(CPoint(40, 550), 0);
  // Three moves but two calls: the sideways move leaves the value alone and sends nothing, and
  // neither do setValue() and the release.
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[0].tag, 7);
  EXPECT_NEAR(listener.calls[0].value, 0.5f, 1e-6);
  EXPECT_EQ(listener.calls[1].value, 0.0f);
  EXPECT_EQ(knob->getValue(), 0.0f);
}

TEST_F(ControlsTest, OnOffButtonTogglesAndShowsOffAboveOn) {
  Forget<CBitmap> image{new CBitmap(kTogglePng)};
  auto* button = add(new COnOffButton(kToggleRect, &listener, 1, image.get()));
  const PixelBuffer offImage = expectedComposite(background, kToggleRect, image->pixels(), CPoint(0, 0));
  const PixelBuffer onImage = expectedComposite(background, kToggleRect, image->pixels(), CPoint(0, 20));
  // If both halves of the image looked alike, the comparisons below would pass whatever the button
  // drew.
  ASSERT_NE(offImage, onImage);
  EXPECT_EQ(shown(kToggleRect), offImage);
  click(CPoint(90, 45));
  EXPECT_EQ(shown(kToggleRect), onImage);
  click(CPoint(90, 45));
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[0].value, 1.0f);
  EXPECT_EQ(listener.calls[1].value, 0.0f);
  // Values outside 0 to 1 still pick one of the two images: NaN and negatives draw off, 5 draws
  // on.
  for (float bad : {kNaN, -1.0f}) {
    button->setValue(bad);
    EXPECT_EQ(shown(kToggleRect), offImage) << bad;
  }
  button->setValue(5.0f);
  EXPECT_EQ(shown(kToggleRect), onImage);
}

TEST_F(ControlsTest, KickButtonSendsOneOnPressAndZeroOnRelease) {
  Forget<CBitmap> image{new CBitmap(kKickPng)};
  ASSERT_EQ(image->getHeight(), 20);  // one image only
  add(new CKickButton(kKickRect, &listener, 2, 20, image.get()));
  const PixelBuffer rest = expectedComposite(background, kKickRect, image->pixels(), CPoint(0, 0));
  EXPECT_EQ(shown(kKickRect), rest);
  // The listener hears the press at once, before any release.
  frame->mouseDown(CPoint(135, 45), kLButton);
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0].value, 1.0f);
  // The pressed picture would lie below the bitmap: nothing of the image
  // is drawn, and nothing outside it is read.
  EXPECT_EQ(shown(kKickRect), crop(background, kKickRect));
  // The button keeps the pointer while it is held, so leaving its rectangle sends nothing and the
  // release far away still delivers the 0.
  frame->mouseMoved(CPoint(400, 400), kLButton);
  frame->mouseUp(CPoint(400, 400), 0);  // released outside: still ends
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[1].value, 0.0f);
  EXPECT_EQ(shown(kKickRect), rest);
}

TEST_F(ControlsTest, SwitchesSendPositionOverCountMinusOne) {
  Forget<CBitmap> image{new CBitmap(kSwitchPng)};
  // 36 pixels over 3 positions make 12 each, so y = 13 is position 1 and sends 1 / (3 - 1) = 0.5.
  // The horizontal one has 60 pixels over 4 positions, 15 each: x = 131 is 31 pixels in, position
  // 2, and sends 2/3.
  auto* vertical = add(new CVerticalSwitch(CRect(0, 0, 24, 36), &listener, 4, 3, 12, 3, image.get()));
  auto* horizontal = add(new CHorizontalSwitch(CRect(100, 0, 160, 5), &listener, 5, 2, 12, 4, image.get()));
  struct Case {
    CSwitchBase* control;
    CPoint where;
    float value;
  };
  for (Case c : {Case{vertical, {5, 2}, 0.0f}, Case{vertical, {5, 13}, 0.5f}, Case{vertical, {5, 35}, 1.0f},
                 Case{horizontal, {100, 2}, 0.0f}, Case{horizontal, {116, 2}, 1.0f / 3},
                 Case{horizontal, {131, 2}, 2.0f / 3}, Case{horizontal, {159, 2}, 1.0f}}) {
    listener.calls.clear();
    click(c.where);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_NEAR(listener.calls[0].value, c.value, 1e-6) << c.where.h << "," << c.where.v;
  }
  // Dragging across positions sends each new one.
  listener.calls.clear();
  frame->mouseDown(CPoint(5, 2), kLButton);
  frame->mouseMoved(CPoint(5, 30), kLButton);
  frame->mouseMoved(CPoint(5, 300), kLButton);  // beyond the end: last position, no new call
  frame->mouseUp(CPoint(5, 300), 0);
  // The press sends 0 for position 0 and the jump to y = 30 sends 1 for position 2; the position
  // skipped between them is not reported.
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[1].value, 1.0f);
  // Image of the value: three images for three positions.
  vertical->setValue(0.5f);
  // The image follows the same scale as the sent value: 0.5 * (3 - 1) = 1.
  EXPECT_EQ(vertical->currentImage(), 1);
  vertical->setValue(kNaN);
  EXPECT_EQ(vertical->currentImage(), 0);
}

// Unlike the switches, the menu does not scale its value: the third of three entries sends 2, not
// 1.
TEST_F(ControlsTest, OptionMenuPopUpSendsTheRawIndex) {
  auto* menu = add(new COptionMenu(kMenuRect, &listener, 3));
  for (const char* e : kMenuEntries) menu->addEntry(e);
  click(CPoint(30, 105));  // opens; the release over the menu keeps it open
  PopupList* popup = frame->getPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->entryCount(), 3);
  EXPECT_EQ(popup->highlight(), 0);
  CRect third = popup->entryRect(2);
  CPoint onThird(third.left + 3, third.top + 2);
  // Moving without a button is enough to highlight an entry; the choice is made by the click that
  // follows.
  frame->mouseMoved(onThird, 0);
  EXPECT_EQ(popup->highlight(), 2);
  click(onThird);
  // The list is closed by the choice, so the popup pointer must not be used from here on.
  EXPECT_EQ(frame->getPopup(), nullptr);
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0].tag, 3);
  EXPECT_EQ(listener.calls[0].value, 2.0f);
  EXPECT_EQ(menu->getCurrent(), 2);

  // A press outside the list closes it and chooses nothing.
  click(CPoint(30, 105));
  ASSERT_NE(frame->getPopup(), nullptr);
  click(CPoint(230, 5));
  EXPECT_EQ(frame->getPopup(), nullptr);
  EXPECT_EQ(listener.calls.size(), 1u);
}

TEST_F(ControlsTest, DisabledAndCoveredControlsGetNoPointer) {
  Forget<CBitmap> image{new CBitmap(kTogglePng)};
  auto* lower = add(new COnOffButton(kToggleRect, &listener, 1, image.get()));
  auto* upper = add(new COnOffButton(kToggleRect, &listener, 2, image.get()));
  click(CPoint(90, 45));
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0].tag, 2);  // the later view lies on top
  // A disabled control lets the press through to the one beneath it instead of swallowing it. With
  // both disabled the click reaches no listener.
  upper->setMouseEnabled(false);
  click(CPoint(90, 45));
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[1].tag, 1);
  lower->setMouseEnabled(false);
  click(CPoint(90, 45));
  EXPECT_EQ(listener.calls.size(), 2u);
}

TEST_F(ControlsTest, WheelStepsAndClamps) {
  Forget<CBitmap> strip{new CBitmap(kKnobPng)};
  auto* knob = add(new CAnimKnob(kKnobRect, &listener, 0, strip.get()));
  // Close enough to the end that one wheel step would pass 1, so the step has to be clamped.
  // Setting the value from code does not call the listener, so the single call counted below is
  // the wheel's.
  knob->setValue(0.95f);
  frame->wheel(CPoint(30, 40), 1.0f, 0);
  EXPECT_EQ(knob->getValue(), 1.0f);
  frame->wheel(CPoint(30, 40), 1.0f, 0);  // at the end: no change, no call
  EXPECT_EQ(listener.calls.size(), 1u);
}

TEST_F(ControlsTest, DirtyControlIsRedrawnWithoutTouchingOthers) {
  Forget<CBitmap> strip{new CBitmap(kKnobPng)};
  auto* knob = add(new CAnimKnob(kKnobRect, &listener, 0, strip.get()));
  // Draws everything once, so that the dirty state seen next can come only from setValue().
  frame->update();
  EXPECT_FALSE(frame->isDirty());
  knob->setValue(1.0f);
  EXPECT_TRUE(frame->isDirty());
  knob->setValue(1.0f);  // unchanged value: nothing more to draw
  frame->update();
  EXPECT_FALSE(frame->isDirty());
  // The knob lies left of x = 100, so this part of the frame must still equal the bare background
  // after the redraw.
  EXPECT_EQ(crop(frame->pixels(), CRect(100, 0, 240, 140)), crop(background, CRect(100, 0, 240, 140)));
}

}  // namespace
