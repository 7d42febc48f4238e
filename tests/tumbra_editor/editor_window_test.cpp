// Tumbra's editor in a real X11 window (the display in DISPLAY, else an
// Xvfb of its own): it shows the program's folder and file, and a click on
// a slot's Next button loads the folder's next file into the slot.
// gtest before Xlib, whose macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/gui/host_support/host_window.h"
#include "tests/tumbra_editor/tumbra_editor_fixture.h"

namespace {

using namespace tumbra_editor_test;

// A display for this test binary: DISPLAY when it answers, else Xvfb.
class Display_ {
 public:
  // A local static is built on the first call and destroyed at exit, so the tests share one server
  // and the search for a display runs once.
  static Display_& get() {
    static Display_ d;
    return d;
  }
  // server_ is set only for an Xvfb started here, so a display that was already answering is left
  // running. The wait reaps the child after the signal.
  ~Display_() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }
  bool ok = false;
  std::string why;

 private:
  Display_() {
    if (answers()) {
      ok = true;
      return;
    }
    // Tries the display numbers 91 to 98 and stops at the first that answers.
    for (int n = 91; n < 99 && !ok; ++n) {
      const std::string name = ":" + std::to_string(n);
      pid_t pid = fork();
      if (pid == 0) {
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when Xvfb could not be run. _exit ends the forked child without the
        // parent's exit handlers or a second flush of its buffers.
        _exit(127);
      }
      // XOpenDisplay(nullptr) reads DISPLAY, so answers() and the later connections reach the new
      // server only through this.
      setenv("DISPLAY", name.c_str(), 1);
      // The server needs time to start: up to 50 tries, 50 ms apart, or about 2.5 seconds for each
      // number.
      for (int i = 0; i < 50 && !ok; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ok = answers();
      }
      if (ok) server_ = pid;
      else {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
    if (!ok) why = "no X display in DISPLAY and no Xvfb could be started";
  }
  static bool answers() {
    ::Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
  }
  pid_t server_ = -1;
};

class EditorWindow : public OpenEditor {
 protected:
  void SetUp() override {
    if (!Display_::get().ok) GTEST_SKIP() << Display_::get().why;
    OpenEditor::SetUp();
    std::string error;
    window = HostWindow::open(850, 520, "tumbra editor test", error);
    if (!window) GTEST_SKIP() << error;
    display = XOpenDisplay(nullptr);
  }
  void TearDown() override {
    if (editor && editor->isOpen()) editor->close();
    window.reset();
    if (display) XCloseDisplay(display);
    OpenEditor::TearDown();
  }
  void idleFor(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      window->pump();
      editor->idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Idles until done() holds or ms have passed: on a loaded machine the X
  // server may take longer than a fixed pause to deliver what was sent.
  template <typename Done>
  void idleUntil(Done done, int ms) {
    for (int i = 0; i < ms / 10 && !done(); ++i) idleFor(10);
  }
  Window editorWindow() {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, window->windowId(), &root, &parent, &children, &count);
    Window w = count ? children[0] : 0;
    if (children) XFree(children);
    return w;
  }
  void click(int x, int y) {
    const Window w = editorWindow();
    ASSERT_NE(w, 0u);
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent e{};
      e.xbutton.type = type;
      e.xbutton.display = display;
      e.xbutton.window = w;
      e.xbutton.x = x;
      e.xbutton.y = y;
      e.xbutton.button = Button1;
      e.xbutton.same_screen = True;
      e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
      XSendEvent(display, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
      XFlush(display);
      idleFor(100);
    }
  }

  std::unique_ptr<HostWindow> window;
  ::Display* display = nullptr;
};

TEST_F(EditorWindow, ShowsTheProgramAndAClickOnNextLoadsTheNextFile) {
  WavFolder files;
  files.wav("one.wav", 1);
  files.wav("Two.wav", 2);
  t->setSlotFile(4, files.folder(), "one.wav");
  ASSERT_TRUE(editor->open(window->parentHandle()));
  idleFor(200);
  idleUntil([&] { return editor->cabMenu[3]->getNbEntries() == 2; }, 3000);
  EXPECT_EQ(editor->cabMenu[3]->getNbEntries(), 2);
  EXPECT_EQ(editor->cabMenu[3]->getEntry(editor->cabMenu[3]->getCurrent()), "one.wav");
  const std::vector<double> before = t->spectrumOf(4);
  // Slot 4's Next button: X 500 + 272, Y 247 + 19, 17 pixels square.
  click(500 + 272 + 8, 247 + 19 + 8);
  idleUntil([&] { return t->fileOf(4) == "Two.wav" && editor->cabMenu[3]->getCurrent() == 1; }, 3000);
  EXPECT_EQ(t->fileOf(4), "Two.wav");
  EXPECT_EQ(editor->cabMenu[3]->getCurrent(), 1);
  EXPECT_NE(t->spectrumOf(4), before);
}

}  // namespace
