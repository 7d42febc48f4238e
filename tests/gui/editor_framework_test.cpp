// The shared editor framework, through the test editor and its effect.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gui/knob_mode.h"
#include "platform/vst2/editor_extension.h"
#include "platform/win32/ole_stub.h"
#include "test_support.h"
#include "tests/gui/fixtures/fixture_editor.h"
#include "tests/gui/fixtures/fixture_effect.h"

namespace {

using namespace fixture;

// Collects the plug-in's automation calls in arrival order. The host callback gets no pointer to
// the running test, so the list is shared by the whole file and must be emptied before it is
// checked.
std::vector<std::pair<int, float>> automated;

// Plays the host: it answers the version query, records automation and returns 0 to other opcodes.
VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterVersion) return kVstVersion;
  if (opcode == audioMasterAutomate) automated.emplace_back(index, opt);
  return 0;
}

// The effect owns the editor, so only the effect is deleted and `editor` dangles from then on.
class EditorFramework : public testing::Test {
 protected:
  void SetUp() override {
    automated.clear();
    effect = new FixtureEffect(hostCallback);
    editor = static_cast<FixtureEditor*>(effect->getEditor());
  }
  void TearDown() override { delete effect; }

  // Index and opt are fixed at 0; a call that needs an index, such as the vendor-specific ones,
  // goes to the dispatcher directly.
  VstIntPtr dispatch(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    return effect->getAeffect()->dispatcher(effect->getAeffect(), opcode, 0, value, ptr, 0.0f);
  }
  // The null parent handle is what makes the frame offscreen. A failed ASSERT here leaves only
  // this helper, and the test body carries on.
  void openOffscreen() { ASSERT_EQ(dispatch(effEditOpen), 1); }

  FixtureEffect* effect = nullptr;
  FixtureEditor* editor = nullptr;
};

TEST_F(EditorFramework, RectIsTheBackgroundSizeBeforeOpen) {
  EXPECT_TRUE(effect->getAeffect()->flags & effFlagsHasEditor);
  ERect* r = nullptr;
  // The editor stores its own ERect pointer through ptr, hence the address of a pointer.
  ASSERT_EQ(dispatch(effEditGetRect, 0, &r), 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->top, 0);
  EXPECT_EQ(r->left, 0);
  EXPECT_EQ(r->right, kBackgroundWidth);
  EXPECT_EQ(r->bottom, kBackgroundHeight);
}

TEST_F(EditorFramework, KnobModeIsAlwaysLinear) {
  // Starting from circular shows that the dispatch itself brings the mode back to linear.
  setGlobalKnobMode(kCircularMode);
  EXPECT_EQ(dispatch(effSetEditKnobMode, kCircularMode), 1);
  EXPECT_EQ(getGlobalKnobMode(), kLinearMode);
}

TEST_F(EditorFramework, ValueChangedForwardsTagsWithinTheBound) {
  openOffscreen();
  struct Case {
    long tag;
    bool forwarded;
  };
  // The bound is inclusive: kTagBound is forwarded, while kTagBound + 1 and -1 are the nearest
  // tags outside the range.
  for (Case c : {Case{0, true}, Case{kTagBound, true}, Case{kTagBound + 1, false}, Case{-1, false}}) {
    automated.clear();
    // The control is never added to a frame, so Forget drops its reference at the end of each
    // round.
    Forget<CControl> control{new CControl(CRect(0, 0, 1, 1), editor, c.tag)};
    control->setValue(0.25f);
    // Cleared after setValue, so a dirty flag seen below can only come from valueChanged.
    control->setDirty(false);
    editor->valueChanged(nullptr, control.get());
    EXPECT_EQ(automated.size(), c.forwarded ? 1u : 0u) << c.tag;
    EXPECT_EQ(control->isDirty(), c.forwarded) << c.tag;
    if (c.forwarded && !automated.empty()) {
      EXPECT_EQ(automated[0].first, c.tag);
      EXPECT_EQ(automated[0].second, 0.25f);
      EXPECT_EQ(effect->getParameter(static_cast<VstInt32>(c.tag)), 0.25f);
    }
  }
}

TEST_F(EditorFramework, OpenCloseLifecycle) {
  EXPECT_FALSE(editor->isOpen());
  effect->setParameter(kKnobTag, 0.5f);  // closed: no control to touch
  openOffscreen();
  ASSERT_NE(editor->knob, nullptr);
  EXPECT_EQ(editor->knob->getValue(), 0.5f);
  CFrame* first = editor->getFrame();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isOffscreen());
  dispatch(effEditClose);
  EXPECT_EQ(editor->getFrame(), nullptr);
  // Closing must null these pointers, because the setParameter that follows runs while there are
  // no controls to update.
  for (CControl* c : std::initializer_list<CControl*>{editor->knob, editor->toggle, editor->kick, editor->menu,
                                                      editor->switcher, editor->label})
    EXPECT_EQ(c, nullptr);
  dispatch(effEditClose);  // twice is harmless
  effect->setParameter(kKnobTag, 0.75f);
  openOffscreen();
  ASSERT_NE(editor->knob, nullptr);
  EXPECT_EQ(editor->knob->getValue(), 0.75f);  // read anew
  dispatch(effEditClose);
}

TEST_F(EditorFramework, RefreshOnTheUiThreadIsImmediate) {
  openOffscreen();
  // This thread opened the editor, so the toggle changes without an effEditIdle in between.
  effect->setParameter(kToggleTag, 1.0f);
  EXPECT_EQ(editor->toggle->getValue(), 1.0f);
  effect->setParameter(kTagBound + 7, 1.0f);  // no such control: nothing
}

TEST_F(EditorFramework, RefreshFromAnotherThreadWaitsForIdleAndKeepsOrder) {
  openOffscreen();
  std::thread audio([&] {
    effect->setParameter(kKnobTag, 0.2f);
    effect->setParameter(kToggleTag, 1.0f);
    effect->setParameter(kKnobTag, 0.9f);
  });
  // Joining first means all three refreshes are already waiting when the controls are read, so the
  // checks do not depend on timing.
  audio.join();
  EXPECT_EQ(editor->knob->getValue(), 0.0f);  // untouched off the UI thread
  EXPECT_EQ(editor->toggle->getValue(), 0.0f);
  dispatch(effEditIdle);
  // The knob was sent 0.2 and then 0.9; the later value must win.
  EXPECT_EQ(editor->knob->getValue(), 0.9f);
  EXPECT_EQ(editor->toggle->getValue(), 1.0f);
}

TEST_F(EditorFramework, RefreshesQueuedBeforeCloseDoNotReachTheNextWindow) {
  openOffscreen();
  // Leaves a refresh to 0.3 pending, with no idle before the close.
  std::thread([&] { effect->setParameter(kKnobTag, 0.3f); }).join();
  dispatch(effEditClose);
  openOffscreen();
  EXPECT_EQ(editor->knob->getValue(), 0.3f);  // built from the effect's value
  // Set on the control alone, so the effect still holds 0.3. A refresh surviving from the first
  // window would pull the knob back to 0.3 at the idle.
  editor->knob->setValue(0.6f);               // the user's own setting since
  dispatch(effEditIdle);
  EXPECT_EQ(editor->knob->getValue(), 0.6f);
}

TEST_F(EditorFramework, DenseAutomationBetweenIdlesEndsAtTheLatestValues) {
  openOffscreen();
  std::thread([&] {
    // The last round, i = 5000, sends 5000 / 5000 = 1.0 to the knob and 5000 % 2 = 0 to the
    // switch, the values expected after one idle.
    for (int i = 1; i <= 5000; ++i) {
      effect->setParameter(kKnobTag, static_cast<float>(i) / 5000.0f);
      effect->setParameter(kSwitchTag, static_cast<float>(i % 2));
    }
    effect->setParameter(kToggleTag, 1.0f);  // the last one, after the flood
  }).join();
  dispatch(effEditIdle);
  EXPECT_EQ(editor->knob->getValue(), 1.0f);
  EXPECT_EQ(editor->switcher->getValue(), 0.0f);
  EXPECT_EQ(editor->toggle->getValue(), 1.0f);
  EXPECT_EQ(editor->droppedRefreshes(), 0u);
}

TEST_F(EditorFramework, DestroyingAnOpenEditorClosesItFirst) {
  // Taken with the editor built but closed, so the count already includes the background it holds
  // between windows.
  long before = CReferenceCounter::liveObjects();
  openOffscreen();
  EXPECT_GT(CReferenceCounter::liveObjects(), before);
  delete effect;  // deletes the editor with its window open
  // TearDown deletes this pointer again, which is harmless only when it is null.
  effect = nullptr;
  EXPECT_EQ(CReferenceCounter::liveObjects(), before - 1);  // the background too
}

TEST_F(EditorFramework, RepeatedOpenAndCloseLeaveNoObjects) {
  // The background is in this count and outlives each close, so the total must return to exactly
  // this number.
  long before = CReferenceCounter::liveObjects();
  for (int i = 0; i < 20; ++i) {
    openOffscreen();
    dispatch(effEditIdle);
    dispatch(effEditClose);
  }
  EXPECT_EQ(CReferenceCounter::liveObjects(), before);
}

// Uses no fixture, whose own effect would add to the count. The stub's counters are shared by the
// process, so they are compared with their starting values.
TEST(EditorOle, InitialisationIsPairedPerEditor) {
  long unbalanced = ole_stub::unbalancedUninitCount();
  int before = ole_stub::initCount();
  {
    auto* first = new FixtureEffect(hostCallback);
    auto* second = new FixtureEffect(hostCallback);
    // Both editors are alive here, and each has initialised OLE once for itself.
    EXPECT_EQ(ole_stub::initCount(), before + 2);
    delete first;
    delete second;
  }
  EXPECT_EQ(ole_stub::initCount(), before);
  EXPECT_EQ(ole_stub::unbalancedUninitCount(), unbalanced);
}

TEST_F(EditorFramework, SnapshotCopiesWhatTheEditorShows) {
  // The last field is the room in the buffer, counted in pixels and not in bytes.
  EditorSnapshot none{0, 0, nullptr, 0};
  // The magic travels as the index and the request as the value; the snapshot struct is the
  // pointer argument.
  EXPECT_EQ(effect->getAeffect()->dispatcher(effect->getAeffect(), effVendorSpecific, kEditorExtensionMagic,
                                             kEditorSnapshot, &none, 0.0f),
            0);  // closed
  openOffscreen();
  EXPECT_EQ(effect->getAeffect()->dispatcher(effect->getAeffect(), effVendorSpecific, kEditorExtensionMagic,
                                             kEditorSnapshot, &none, 0.0f),
            0);  // no room, but the size is told
  EXPECT_EQ(none.width, kBackgroundWidth);
  EXPECT_EQ(none.height, kBackgroundHeight);
  // Sized from the dimensions that the refused call reported, so a caller can ask first and
  // allocate afterwards.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(none.width * none.height));
  EditorSnapshot shot{0, 0, pixels.data(), static_cast<VstInt32>(pixels.size())};
  ASSERT_EQ(effect->getAeffect()->dispatcher(effect->getAeffect(), effVendorSpecific, kEditorExtensionMagic,
                                             kEditorSnapshot, &shot, 0.0f),
            1);
  const PixelBuffer& shown = editor->getFrame()->pixels();
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), shown.data()));
  // The struct is the one that just succeeded, so only the index of 0 can cause the refusal.
  EXPECT_EQ(effect->getAeffect()->dispatcher(effect->getAeffect(), effVendorSpecific, 0, kEditorSnapshot, &shot, 0.0f),
            0);  // another magic is not ours
}

}  // namespace
