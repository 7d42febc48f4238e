// A load button press that reaches Tumbra on a thread other than its
// editor's (host automation, a replay on the audio thread) opens no modal
// dialog there: with the window open the press is replayed at the editor's
// next idle, on its own thread; with the window closed it is dropped.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
