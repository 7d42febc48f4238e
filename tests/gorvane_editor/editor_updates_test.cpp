// The editor's side of parameter changes: the refresh of the control of an
// index, indices outside the table, the closed window, the effect's own
// recalls and links, the cabinet labels (one each, whatever the refreshes),
// the load buttons with the file dialog, the user's gestures as host
// automation, and changes from other threads.
#include <atomic>
#include <climits>
#include <thread>

#include "gorvane/gorvane_parameter_index.h"
#include "tests/editor_support/user_gesture.h"
#include "tests/gorvane_editor/gorvane_editor_fixture.h"

namespace {

using namespace gorvane_editor_test;
namespace gp = gorvane_param;

constexpr float kMarker = 0.123f;  // no parameter holds it in these tests

void markAll(SDEditor& e) {
  for (int i = 0; i < SDEditor::kControlCount; ++i) e.control(i)->setValue(kMarker);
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
  for (int i = 0; i < SDEditor::kControlCount; ++i) {
    CControl* control = editor->control(i);
    const auto tag = static_cast<VstInt32>(control->getTag());
    if (tag == c.refreshedTag) EXPECT_EQ(control->getValue(), effect->getParameter(tag)) << "tag " << tag;
    else EXPECT_EQ(control->getValue(), kMarker) << "tag " << tag;
  }
  EXPECT_EQ(editor->getFrame()->getNbViews(), 32);
}

INSTANTIATE_TEST_SUITE_P(Table, Refresh,
                         ::testing::Values(RefreshCase{0, 0}, RefreshCase{1, 1}, RefreshCase{12, 12},
                                           RefreshCase{19, 19}, RefreshCase{27, 27}, RefreshCase{29, 29},
                                           RefreshCase{30, -1}, RefreshCase{31, -1}, RefreshCase{32, -1},
                                           RefreshCase{33, -1}, RefreshCase{INT_MAX, -1}, RefreshCase{-1, -1},
                                           RefreshCase{-1900, -1}, RefreshCase{INT_MIN, -1}));

TEST_F(OpenEditor, RefreshWithTheWindowClosedTouchesNothing) {
  open();
  editor->close();
  for (VstInt32 i : {0, 19, 29, 30, 31, 32, -1}) editor->setParameter(i, 1.0f);
  effect->setParameter(gp::kLoad1, 1.0f);  // no window: no dialog either
  editor->idle();
  EXPECT_EQ(editor->control(0), nullptr);
  EXPECT_EQ(editor->cabLabel(0), nullptr);
}

TEST_F(OpenEditor, ControlsFollowTheChannelRecallAndTheLink) {
  effect->setParameter(gp::kInput, 0.3f);  // clean channel's memory
  effect->setParameter(gp::kChannel, 1.0f);
  effect->setParameter(gp::kInput, 0.8f);  // lead's
  open();
  effect->setParameter(gp::kChannel, 0.0f);
  EXPECT_EQ(editor->control(0)->getValue(), 0.3f);
  EXPECT_EQ(editor->control(1)->getValue(), 0.0f);
  effect->setParameter(gp::kChannel, 1.0f);
  EXPECT_EQ(editor->control(0)->getValue(), 0.8f);

  effect->setParameter(gp::kPan1, 0.2f);
  effect->setParameter(gp::kVolume1, 0.7f);
  effect->setParameter(gp::kLink, 1.0f);
  for (int i = 0; i < SDEditor::kControlCount; ++i) {
    CControl* c = editor->control(i);
    const auto tag = static_cast<VstInt32>(c->getTag());
    EXPECT_EQ(c->getValue(), effect->getParameter(tag)) << "tag " << tag;  // 0 for the load buttons
  }
}

TEST_F(OpenEditor, CabinetRefreshesSetTheOneLabelOfTheirCabinet) {
  open();
  double spectrum[2048] = {1.0};
  for (int round = 0; round < 50; ++round) {
    effect->setCabSpectrumForTest(0, spectrum);  // names cabinet 1 "Test"
    effect->setParameter(gp::kCabRefresh1, 1.0f);
    effect->setParameter(gp::kCabRefresh2, 0.0f);
  }
  EXPECT_EQ(editor->getFrame()->getNbViews(), 32) << "no label piles up";
  EXPECT_STREQ(editor->cabLabel(0)->getText(), "Test");
  EXPECT_STREQ(editor->cabLabel(1)->getText(), "Empty");
  effect->setProgram(3);  // an "Init" program: both empty again
  EXPECT_STREQ(editor->cabLabel(0)->getText(), "Empty");
}

TEST_F(OpenEditor, LoadButtonOpensTheDialogAtTheNextIdleAndLoadsTheCabinet) {
  ScriptedDialog dialog;
  WavFile wav("Greenback 2x12.wav");
  dialog.answer = wav.path();
  open();
  click(80, 214);  // cabinet 1's load button
  EXPECT_EQ(automated(), (std::vector<std::pair<int, float>>{{19, 1.0f}, {19, 0.0f}}));
  EXPECT_EQ(dialog.requests.size(), 0u) << "never inside the effect's call";
  EXPECT_EQ(editor->control(15)->getValue(), 0.0f) << "released";
  editor->idle();
  EXPECT_EQ(dialog.requests.size(), 1u);
  EXPECT_STREQ(effect->cabNameText(0), "Greenback 2x12");
  EXPECT_EQ(effect->cabLoaded(0), 1);
  EXPECT_STREQ(editor->cabLabel(0)->getText(), "Greenback 2x12");
  EXPECT_STREQ(editor->cabLabel(1)->getText(), "Empty");
  editor->idle();
  EXPECT_EQ(dialog.requests.size(), 1u) << "one dialog per click";

  // Cancelled: nothing changes but the button's image.
  dialog.answer.reset();
  click(410, 214);
  editor->idle();
  EXPECT_EQ(dialog.requests.size(), 2u);
  EXPECT_STREQ(editor->cabLabel(1)->getText(), "Empty");
  EXPECT_EQ(effect->cabLoaded(1), 0);
  EXPECT_EQ(editor->control(16)->getValue(), 0.0f);
}

using editor_support::Gesture;

class UserGesture : public OpenEditor, public ::testing::WithParamInterface<Gesture> {};

TEST_P(UserGesture, ReachesTheHostAsAutomationWithTheTagAndValue) {
  open();
  GetParam().perform(*editor->getFrame());
  EXPECT_EQ(automated(), GetParam().sent);
}

using editor_support::click;

INSTANTIATE_TEST_SUITE_P(
    Table, UserGesture,
    ::testing::Values(
        Gesture{"channel", [](CFrame& f) { click(f, 140, 126); }, {{1, 1.0f}}},
        Gesture{"boost", [](CFrame& f) { click(f, 162, 125); }, {{12, 1.0f}}},
        // Of the three overlapping switches the one added later takes a
        // click where they overlap: link over high Q, stereo over high Q.
        Gesture{"link over high Q", [](CFrame& f) { click(f, 540, 30); }, {{27, 1.0f}}},
        Gesture{"high Q between the others", [](CFrame& f) { click(f, 540, 40); }, {{11, 1.0f}}},
        Gesture{"stereo over high Q", [](CFrame& f) { click(f, 540, 50); }, {{10, 1.0f}}},
        Gesture{"phase 2", [](CFrame& f) { click(f, 380, 200); }, {{14, 1.0f}}},
        Gesture{"bypass 2 (cabinets start on)", [](CFrame& f) { click(f, 612, 200); }, {{26, 0.0f}}},
        Gesture{"drive knob up by 50 of 200 pixels",
                [](CFrame& f) {
                  f.mouseDown(CPoint(207, 122), kLButton);
                  f.mouseMoved(CPoint(207, 72), kLButton);
                  f.mouseUp(CPoint(207, 72), 0);
                },
                {{2, 0.75f}}},
        Gesture{"a label is no control", [](CFrame& f) { click(f, 200, 210); }, {}}),
    editor_support::gestureCaseName);

class GorvaneEditorThreaded : public OpenEditor {};

TEST_F(GorvaneEditorThreaded, ChangesFromAnotherThreadReachTheViewsAtTheNextIdle) {
  WavFile wav("Vintage 4x12.wav");
  open();
  std::thread([&] {
    for (int n = 1; n <= 3000; ++n) effect->setParameter(gp::kVolume, static_cast<float>(n) / 3000.0f);
    ASSERT_TRUE(effect->loadImpulseFile(1, wav.path().c_str(), "Vintage 4x12.wav"));
  }).join();
  EXPECT_EQ(editor->control(10)->getValue(), 0.5f) << "untouched off the UI thread";
  EXPECT_STREQ(editor->cabLabel(1)->getText(), "Empty");
  editor->idle();
  EXPECT_EQ(editor->control(10)->getValue(), 1.0f);
  EXPECT_STREQ(editor->cabLabel(1)->getText(), "Vintage 4x12");
}

// The host automates, changes programs and loads a cabinet from its thread
// while the UI thread idles and draws; in the end every view shows the
// effect's state, and nothing races.
TEST_F(GorvaneEditorThreaded, AutomationProgramChangesAndLoadsWhileTheUiThreadIdles) {
  WavFile wav("Open back.wav");
  open();
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int n = 1; n <= 3000; ++n) {
      effect->setParameter(n % 30, static_cast<float>(n % 100) / 99.0f);
      if (n % 1000 == 0) effect->setProgram(n / 1000);
    }
    effect->loadImpulseFile(0, wav.path().c_str(), "Open back.wav");
    done = true;
  });
  while (!done) {
    editor->idle();
    snapshot();
  }
  host.join();
  editor->idle();
  for (int i = 0; i < SDEditor::kControlCount; ++i) {
    CControl* c = editor->control(i);
    const auto tag = static_cast<VstInt32>(c->getTag());
    EXPECT_EQ(c->getValue(), effect->getParameter(tag)) << "tag " << tag;
  }
  EXPECT_STREQ(editor->cabLabel(0)->getText(), "Open back");
  EXPECT_EQ(editor->getFrame()->getNbViews(), 32);
}

}  // namespace
