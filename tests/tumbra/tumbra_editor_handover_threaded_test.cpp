// What Tumbra hands to its editor's user-interface thread. A load button
// press that arrives on another thread (host automation, a replay on the
// audio thread) opens no modal dialog there: with the window open the press
// is replayed at the editor's next idle, on its own thread; with the window
// closed it is dropped. A reload installed by an audio call lists the slot
// folders only at the next idle, even when that call runs on the UI thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/tumbra/tumbra_editor_fake.h"
#include "tumbra/tumbra_editor.h"
#include "tumbra/tumbra_parameter_index.h"

namespace {

using tumbra_fake::ScriptedDialog;

struct LoadCase {
  const char* label;
  bool windowOpen;
  bool fromOtherThread;
  std::size_t dialogsBeforeIdle;
  std::size_t dialogsAfterIdle;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

class TumbraLoadDialogThreaded : public ::testing::TestWithParam<LoadCase> {};

TEST_P(TumbraLoadDialogThreaded, OpensOnlyOnTheEditorsThread) {
  const LoadCase& c = GetParam();
  const std::string path = tumbra_test::tempDir() + "tumbra_dialog_" + std::to_string(::getpid()) + ".wav";
  ASSERT_TRUE(tumbra_test::writeFloatWav(path, tumbra_test::testImpulse(200, 3), 44100));
  ScriptedDialog dialog(nullptr);
  dialog.answer = path;
  auto t = std::make_unique<tumbra_test::TumbraProbe>();
  auto* editor = dynamic_cast<SDEditor*>(t->getEditor());
  ASSERT_NE(editor, nullptr);
  // This thread opens (or opened and closed) the window: it is the
  // editor's user-interface thread.
  ASSERT_TRUE(editor->open(nullptr));
  if (!c.windowOpen) editor->close();

  auto press = [&] {
    t->setParameter(tumbra_param::kLoad + 2, 1.0f);
    t->setParameter(tumbra_param::kLoad + 2, 0.0f);  // the button's release
  };
  if (c.fromOtherThread) {
    std::thread(press).join();
  } else {
    press();
  }
  EXPECT_EQ(dialog.requests.size(), c.dialogsBeforeIdle);
  EXPECT_EQ(t->getParameter(tumbra_param::kBypass + 2), 1.0f);  // switched on in every case
  editor->idle();
  EXPECT_EQ(dialog.requests.size(), c.dialogsAfterIdle);
  const bool loaded = c.dialogsAfterIdle > 0;
  EXPECT_EQ(std::string(t->program(t->currentProgram()).fileName[2]), loaded ? path.substr(path.rfind('/') + 1) : "");
  if (editor->isOpen()) editor->close();
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, TumbraLoadDialogThreaded,
    ::testing::Values(LoadCase{"ui_thread_window_open", true, false, 1, 1},
                      LoadCase{"ui_thread_window_closed", false, false, 1, 1},
                      LoadCase{"other_thread_window_open", true, true, 0, 1},
                      LoadCase{"other_thread_window_closed", false, true, 0, 0}));

TEST(TumbraEditorHandover, AReloadListsFoldersAtTheNextIdleNotInTheAudioCall) {
  const std::string folder = tumbra_test::tempDir() + "tumbra_handover_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  for (const char* name : {"a.wav", "b.wav"})
    ASSERT_TRUE(tumbra_test::writeFloatWav(folder + name, tumbra_test::testImpulse(200, 5), 44100));
  auto t = std::make_unique<tumbra_test::TumbraProbe>();
  auto* editor = dynamic_cast<SDEditor*>(t->getEditor());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->open(nullptr));
  t->setSlotFile(1, folder, "b.wav");
  editor->clearCabSlot(kCabMenuTag + 1);
  t->setParameter(tumbra_param::kLatency, 0.3f);  // a reload request
  float silence[64] = {};
  float* io[2] = {silence, silence};
  t->processReplacing(io, io, 64);  // on this, the UI thread
  ASSERT_EQ(t->reloadPending(), 0);
  EXPECT_EQ(editor->cabMenu[1]->getNbEntries(), 0);
  editor->idle();
  ASSERT_EQ(editor->cabMenu[1]->getNbEntries(), 2);
  EXPECT_EQ(editor->cabMenu[1]->getCurrent(), 1);  // b.wav
  editor->close();
  std::filesystem::remove_all(folder);
}

}  // namespace
