// The editor's side of parameter changes: the refresh of the control of an
// index from the effect, indices outside the table, the closed window, the
// knob recalls the effect runs on itself, changes from other threads, and
// what the user's clicks and drags send to the host.
#include <climits>
#include <thread>

#include "tests/editor_support/user_gesture.h"
#include "tests/sindra_editor/sindra_editor_fixture.h"

namespace {

using namespace sindra_editor_test;

constexpr float kMarker = 0.123f;  // no parameter holds it in these tests

// Every control with its tag, after open.
std::vector<std::pair<CControl*, int>> controls(SDEditor& e) {
  return {{e.inputControl, 0},    {e.channelSwitch, 1},  {e.modeSwitch, 2},       {e.driveControl, 3},
          {e.lowControl, 4},      {e.midControl, 5},     {e.highControl, 6},      {e.presenceControl, 7},
          {e.powerAmpControl, 8}, {e.volumeControl, 9},  {e.stereoButton, 10},    {e.oversamplingSwitch, 11},
          {e.resonanceControl, 12}};
}

void markAll(SDEditor& e) {
  for (auto [c, tag] : controls(e)) c->setValue(kMarker);
}

struct RefreshCase {
  VstInt32 index;
  int refreshedTag;  // -1: none
};

class Refresh : public OpenEditor, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(Refresh, SetsOnlyTheControlOfTheIndexFromTheEffect) {
  const RefreshCase& c = GetParam();
  open();
  markAll(*editor);
  editor->setParameter(c.index, 0.9f);  // the value passed is not used
  for (auto [control, tag] : controls(*editor)) {
    if (tag == c.refreshedTag) EXPECT_EQ(control->getValue(), effect->getParameter(tag)) << "tag " << tag;
    else EXPECT_EQ(control->getValue(), kMarker) << "tag " << tag;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Refresh,
                         ::testing::Values(RefreshCase{0, 0}, RefreshCase{1, 1}, RefreshCase{7, 7},
                                           RefreshCase{10, 10}, RefreshCase{11, 11}, RefreshCase{12, 12},
                                           RefreshCase{13, -1}, RefreshCase{32, -1}, RefreshCase{INT_MAX, -1},
                                           RefreshCase{-1, -1}, RefreshCase{-13, -1}, RefreshCase{INT_MIN, -1}));

TEST_F(OpenEditor, RefreshWithTheWindowClosedTouchesNothing) {
  open();
  editor->close();
  for (VstInt32 i : {0, 5, 12, 13, -1}) editor->setParameter(i, 0.5f);
  effect->setParameter(3, 0.7f);
  editor->idle();
  EXPECT_EQ(editor->driveControl, nullptr);
}

TEST_F(OpenEditor, ControlsFollowTheEffectsOwnRecalls) {
  open();
  // Raw set: knobs at their own values; then Modern recalls its set (the
  // defaults), and back to Raw recalls these again.
  effect->setParameter(2, 0.5f);
  const float raw[] = {0.2f, 0.3f, 0.4f};
  effect->setParameter(0, raw[0]);
  effect->setParameter(5, raw[1]);
  effect->setParameter(12, raw[2]);
  effect->setParameter(2, 1.0f);
  for (auto [c, tag] : controls(*editor)) EXPECT_EQ(c->getValue(), effect->getParameter(tag)) << "tag " << tag;
  EXPECT_NE(editor->inputControl->getValue(), raw[0]);
  effect->setParameter(2, 0.5f);
  EXPECT_EQ(editor->inputControl->getValue(), raw[0]);
  EXPECT_EQ(editor->midControl->getValue(), raw[1]);
  EXPECT_EQ(editor->resonanceControl->getValue(), raw[2]);
  EXPECT_EQ(editor->modeSwitch->getValue(), 0.5f);
}

TEST_F(OpenEditor, ProgramChangeMovesEveryControl) {
  effect->setProgram(1);
  for (int i = 0; i < 13; ++i) effect->setParameter(i, i == 1 || i == 10 ? 1.0f : 0.07f * static_cast<float>(i));
  effect->setProgram(0);
  open();
  effect->setProgram(1);
  for (auto [c, tag] : controls(*editor)) EXPECT_EQ(c->getValue(), effect->getParameter(tag)) << "tag " << tag;
}

class SindraEditorThreaded : public OpenEditor {};

TEST_F(SindraEditorThreaded, AutomationFromAnotherThreadMovesTheControlsAtTheNextIdle) {
  open();
  std::thread([&] {
    for (int n = 1; n <= 3000; ++n) effect->setParameter(9, static_cast<float>(n) / 3000.0f);
    effect->setParameter(11, 1.0f);
  }).join();
  EXPECT_EQ(editor->volumeControl->getValue(), 0.5f) << "untouched off the UI thread";
  editor->idle();
  EXPECT_EQ(editor->volumeControl->getValue(), 1.0f);
  EXPECT_EQ(editor->oversamplingSwitch->getValue(), 1.0f);
}

// The host automates and changes programs from its thread while the UI
// thread idles and draws; the last values win, nothing races.
TEST_F(SindraEditorThreaded, AutomationAndProgramChangesWhileTheUiThreadIdles) {
  open();
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int n = 1; n <= 4000; ++n) {
      effect->setParameter(n % 13, static_cast<float>(n % 100) / 99.0f);
      if (n % 500 == 0) effect->setProgram(n / 500 % 10);
    }
    for (int i = 0; i < 13; ++i) effect->setParameter(i, i == 2 ? 1.0f : 0.25f);
    done = true;
  });
  while (!done) {
    editor->idle();
    snapshot();
  }
  host.join();
  editor->idle();
  for (auto [c, tag] : controls(*editor)) EXPECT_EQ(c->getValue(), effect->getParameter(tag)) << "tag " << tag;
}

using editor_support::Gesture;

class UserGesture : public OpenEditor, public ::testing::WithParamInterface<Gesture> {};

TEST_P(UserGesture, ReachesTheHostAsAutomationWithTheTagAndValue) {
  open();
  GetParam().perform(*editor->getFrame());
  EXPECT_EQ(automated(), GetParam().sent);
  const auto [index, value] = GetParam().sent.back();
  EXPECT_EQ(effect->getParameter(index), value);
}

using editor_support::click;

INSTANTIATE_TEST_SUITE_P(
    Table, UserGesture,
    ::testing::Values(
        // The channel switch's lower half is Red, the mode switch's thirds
        // are its three modes, the oversampling switch's thirds its factors.
        Gesture{"channel", [](CFrame& f) { click(f, 128, 270); }, {{1, 1.0f}}},
        Gesture{"mode", [](CFrame& f) { click(f, 215, 272); }, {{2, 1.0f}}},
        Gesture{"mode top", [](CFrame& f) { click(f, 215, 232); }, {{2, 0.0f}}},
        Gesture{"oversampling", [](CFrame& f) { click(f, 540, 23); }, {{11, 1.0f}}},
        Gesture{"stereo", [](CFrame& f) { click(f, 640, 23); }, {{10, 1.0f}}},
        Gesture{"drive knob up by 50 of 200 pixels",
                [](CFrame& f) {
                  f.mouseDown(CPoint(267, 252), kLButton);
                  f.mouseMoved(CPoint(267, 227), kLButton);
                  f.mouseMoved(CPoint(267, 202), kLButton);
                  f.mouseUp(CPoint(267, 202), 0);
                },
                {{3, 0.625f}, {3, 0.75f}}}),
    editor_support::gestureCaseName);

}  // namespace
