// Calls from threads other than the window's: nothing reaches a control or
// lists a folder there; the next idle applies it all on the UI thread, in
// order.
#include <thread>

#include "tests/tumbra_editor/tumbra_editor_fixture.h"

namespace {

using namespace tumbra_editor_test;

template <typename F>
void onOtherThread(F f) {
  std::thread(f).join();
}

TEST_F(OpenEditor, AutomationFromAnotherThreadMovesTheKnobAtTheNextIdle) {
  open();
  const float before = editor->volumeKnob[2]->getValue();
  onOtherThread([&] {
    t->setParameter(8, 0.25f);
    t->setParameter(8, 0.95f);
  });
  EXPECT_EQ(editor->volumeKnob[2]->getValue(), before);
  editor->idle();
  EXPECT_EQ(editor->volumeKnob[2]->getValue(), 0.95f);
  char text[64] = {};
  t->getParameterDisplay(8, text);
  EXPECT_STREQ(editor->volumeLabel[2]->getText(), text);
}

class Reload : public OpenEditor {
 protected:
  void SetUp() override {
    OpenEditor::SetUp();
    files.wav("a.wav", 1);
    files.wav("b.wav", 2);
    files.wav("c.wav", 3);
  }
  void process() {
    float buffer[64] = {};
    float* io[2] = {buffer, buffer};
    t->processReplacing(io, io, 64);
  }
  WavFolder files;
};

// The deferred reload runs on the audio thread and asks the editor to list
// each loaded slot's folder again.
TEST_F(Reload, TheAudioThreadsReloadListsTheFolderOnlyAtIdle) {
  t->setSlotFile(1, files.folder(), "b.wav");
  t->current().menuIndex[0] = 0;
  open();
  editor->clearCabSlot(50);
  t->setParameter(80, 0.0f);  // a reload request
  onOtherThread([&] { process(); });
  ASSERT_EQ(t->reloadPending(), 0);
  EXPECT_EQ(editor->cabMenu[0]->getNbEntries(), 0);
  EXPECT_FALSE(editor->cabMenu[0]->getMouseEnabled());
  editor->idle();
  EXPECT_EQ(editor->cabMenu[0]->getNbEntries(), 3);
  EXPECT_EQ(editor->cabMenu[0]->getCurrent(), 1);
  EXPECT_TRUE(editor->nextButton[0]->getMouseEnabled());
  // The index found on the UI thread reaches the program.
  EXPECT_EQ(t->menuIndexOf(1), 1);
}

TEST_F(Reload, ClearsFromAnotherThreadComeInOrderWithTheListings) {
  t->setSlotFile(2, files.folder(), "a.wav");
  open();
  onOtherThread([&] {
    t->setParameter(8888, 2.0f);
    t->setParameter(7777, 2.0f);
  });
  EXPECT_EQ(editor->cabMenu[1]->getNbEntries(), 3);  // from open, untouched yet
  editor->idle();
  EXPECT_EQ(editor->cabMenu[1]->getNbEntries(), 3);
  EXPECT_TRUE(editor->cabMenu[1]->getMouseEnabled());
  onOtherThread([&] {
    t->setParameter(7777, 2.0f);
    t->setParameter(8888, 2.0f);
  });
  editor->idle();
  EXPECT_EQ(editor->cabMenu[1]->getNbEntries(), 0);
  EXPECT_FALSE(editor->cabMenu[1]->getMouseEnabled());
}

TEST_F(Reload, NextFromAnotherThreadStepsOnTheUiThread) {
  t->setSlotFile(3, files.folder(), "a.wav");
  open();
  ASSERT_EQ(editor->cabMenu[2]->getCurrent(), 0);
  onOtherThread([&] { t->setParameter(64, 1.0f); });
  EXPECT_EQ(editor->cabMenu[2]->getCurrent(), 0);
  EXPECT_EQ(t->fileOf(3), "a.wav");
  editor->idle();
  EXPECT_EQ(editor->cabMenu[2]->getCurrent(), 1);
  EXPECT_EQ(t->fileOf(3), "b.wav");
  EXPECT_EQ(t->menuIndexOf(3), 1);
  // What the slot plays is b.wav: the same as loading it directly.
  const std::vector<double> stepped = t->spectrumOf(3);
  t->loadImpulse(3, (files.folder() + "b.wav").c_str());
  EXPECT_EQ(t->spectrumOf(3), stepped);
}

// A linked pair steps once, as a step on the UI thread does: the slot and
// its partner one entry on, both playing the slot's new file.
TEST_F(Reload, NextFromAnotherThreadOnALinkedPairStepsBothOnce) {
  t->setSlotFile(1, files.folder(), "a.wav");
  t->setParameter(81, 1.0f);  // slot 2 follows slot 1
  open();
  ASSERT_EQ(editor->cabMenu[0]->getCurrent(), 0);
  ASSERT_EQ(editor->cabMenu[1]->getCurrent(), 0);
  for (VstInt32 index : {62, 57}) {  // next on slot 1, then previous on slot 2
    onOtherThread([&] { t->setParameter(index, 1.0f); });
    editor->idle();
  }
  // Next and back: both where they started.
  EXPECT_EQ(editor->cabMenu[0]->getCurrent(), 0);
  EXPECT_EQ(editor->cabMenu[1]->getCurrent(), 0);
  EXPECT_EQ(t->fileOf(1), "a.wav");
  EXPECT_EQ(t->fileOf(2), "a.wav");
  onOtherThread([&] { t->setParameter(62, 1.0f); });
  editor->idle();
  EXPECT_EQ(editor->cabMenu[0]->getCurrent(), 1);
  EXPECT_EQ(editor->cabMenu[1]->getCurrent(), 1);
  EXPECT_EQ(t->fileOf(1), "b.wav");
  EXPECT_EQ(t->fileOf(2), "b.wav");
  EXPECT_EQ(t->menuIndexOf(1), 1);
  EXPECT_EQ(t->menuIndexOf(2), 1);
  // An unlinked slot steps alone.
  t->setParameter(81, 0.0f);
  onOtherThread([&] { t->setParameter(63, 1.0f); });
  editor->idle();
  EXPECT_EQ(editor->cabMenu[0]->getCurrent(), 1);
  EXPECT_EQ(editor->cabMenu[1]->getCurrent(), 2);
  EXPECT_EQ(t->fileOf(2), "c.wav");
}

TEST_F(OpenEditor, TheLatencyMenuDecidesForEveryThreadWhileOpen) {
  open();
  editor->latencyMenu->chooseEntry(2);
  ASSERT_EQ(t->getParameter(80), 0.6f);
  onOtherThread([&] { t->setParameter(80, 0.0f); });
  EXPECT_EQ(t->getParameter(80), 0.6f);
  editor->close();
  onOtherThread([&] { t->setParameter(80, 0.0f); });
  EXPECT_EQ(t->getParameter(80), 0.0f);
}

}  // namespace
