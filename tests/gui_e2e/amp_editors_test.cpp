// The amps' editors through their built libraries in a real X server: each
// opens in the host's window at its size and shows what it draws offscreen,
// the pointer's clicks and drags reach the host as automation, host
// automation from another thread moves the controls at the next idle, many
// open and close cycles leave nothing behind, and a file dropped onto one
// of Gorvane's cabinet labels by another X client shows there.
// gtest before Xlib, whose macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <malloc.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "child_process.h"
#include "editor_host.h"
#include "opaque_png.h"
#include "gorvane/c_label.h"
#include "host/lib/editor_session.h"
#include "platform/gui/c_drag_container.h"
#include "platform/gui/c_draw_context.h"
#include "platform/gui/c_frame.h"
#include "platform/gui/host_support/host_window.h"
#include "x_leftovers.h"
#include "x_session.h"
#include "xdnd_source.h"

namespace {

using Picture = std::vector<std::uint32_t>;

struct Gesture {
  std::vector<std::pair<int, int>> path;  // press at the first point, move along, release at the last
  int tag;
  float lastValue;  // of the automation the gesture ends with
};

struct Amp {
  const char* name;
  const char* path;
  int width, height;
  std::vector<Gesture> gestures;
  int automatedTag;  // set by the host from another thread
  float automatedValue;
};

void PrintTo(const Amp& a, std::ostream* os) { *os << a.name; }

const Amp kAmps[] = {
    {"Sindra",
     SINDRA_PLUGIN_PATH,
     707,
     321,
     {{{{215, 272}}, 2, 1.0f},                            // mode switch, bottom third: Modern
      {{{76, 252}, {76, 232}, {76, 202}}, 0, 0.75f},      // Input up by 50 of 200 pixels
      {{{640, 23}}, 10, 1.0f}},                           // Mono/Stereo
     9,
     0.9f},
    {"Gorvane",
     GORVANE_PLUGIN_PATH,
     660,
     500,
     {{{{140, 126}}, 1, 1.0f},                            // Channel
      {{{207, 122}, {207, 100}, {207, 72}}, 2, 0.75f},    // Drive1 up by 50 of 200 pixels
      {{{380, 200}}, 14, 1.0f}},                          // Phase2
     15,
     0.1f},
};

Picture screenshot(Display* d, Window w, int width, int height) {
  XSync(d, False);
  Picture out;
  XImage* x = XGetImage(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!x) return out;
  for (int y = 0; y < height; ++y)
    for (int xx = 0; xx < width; ++xx) out.push_back(0xff000000u | static_cast<std::uint32_t>(XGetPixel(x, xx, y) & 0xffffff));
  XDestroyImage(x);
  return out;
}

// What `vsthost editor --png` draws offscreen with the given settings.
Picture offscreen(const Amp& amp, const std::vector<std::string>& sets) {
  const std::string png = testing::TempDir() + "amp_editor_offscreen.png";
  std::vector<std::string> argv = {VSTHOST_PATH, "editor", amp.path, "--png", png};
  for (const auto& s : sets) {
    argv.push_back("--set");
    argv.push_back(s);
  }
  EXPECT_EQ(runProgram(argv), 0);
  return readOpaquePng(png);
}

class AmpEditor : public testing::TestWithParam<Amp> {
 protected:
  void SetUp() override {
    XSession& x = XSession::get();
    if (!x.available()) GTEST_SKIP() << x.why();
    display = x.display();
    std::string error;
    session = EditorSession::load(GetParam().path, error);
    ASSERT_TRUE(session) << error;
    window = HostWindow::open(GetParam().width, GetParam().height, GetParam().name, error);
    ASSERT_TRUE(window) << error;
  }
  void TearDown() override {
    session.reset();
    window.reset();
  }

  void openInWindow() {
    ASSERT_TRUE(session->openEditor(window->parentHandle()));
    settle();
    const std::vector<Window> child = childWindows(display, window->windowId());
    ASSERT_EQ(child.size(), 1u) << "the editor is one child window";
    editor = child[0];
  }
  // Lets the server deliver what was sent, then idles the editor a few times.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      XSync(display, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      window->pump();
      session->idle();
    }
  }
  void pointerTo(int x, int y) {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, editor, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
    settle();
  }
  void button(bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    settle();
  }

  Display* display = nullptr;
  std::unique_ptr<EditorSession> session;
  std::unique_ptr<HostWindow> window;
  Window editor = 0;
};

TEST_P(AmpEditor, OpensInTheHostsWindowAtItsSizeShowingWhatItDrawsOffscreen) {
  openInWindow();
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(display, editor, &a));
  EXPECT_EQ(a.width, GetParam().width);
  EXPECT_EQ(a.height, GetParam().height);
  EXPECT_TRUE(screenshot(display, editor, a.width, a.height) == offscreen(GetParam(), {}))
      << "window and offscreen rendering differ";
}

TEST_P(AmpEditor, PointerGesturesReachTheHostAsAutomation) {
  openInWindow();
  for (const Gesture& g : GetParam().gestures) {
    SCOPED_TRACE("tag " + std::to_string(g.tag));
    const std::size_t before = session->automation().size();
    pointerTo(g.path.front().first, g.path.front().second);
    button(true);
    for (const auto& [x, y] : g.path) pointerTo(x, y);
    button(false);
    const std::vector<AutomationEvent> all = session->automation();
    ASSERT_GT(all.size(), before);
    for (std::size_t i = before; i < all.size(); ++i) EXPECT_EQ(all[i].index, g.tag);
    EXPECT_NEAR(all.back().value, g.lastValue, 1e-6);
  }
}

TEST_P(AmpEditor, HostAutomationFromAnotherThreadShowsAtTheNextIdle) {
  openInWindow();
  const Picture before = screenshot(display, editor, GetParam().width, GetParam().height);
  std::thread([&] { session->setParameter(GetParam().automatedTag, GetParam().automatedValue); }).join();
  EXPECT_TRUE(screenshot(display, editor, GetParam().width, GetParam().height) == before) << "drawn before an idle";
  settle();
  const Picture expected =
      offscreen(GetParam(), {std::to_string(GetParam().automatedTag) + "=" + std::to_string(GetParam().automatedValue)});
  EXPECT_TRUE(screenshot(display, editor, GetParam().width, GetParam().height) == expected);
}

TEST_P(AmpEditor, FortyOpenAndCloseCyclesLeaveNoWindowsConnectionsOrHeap) {
  auto cycle = [&] {
    ASSERT_TRUE(session->openEditor(window->parentHandle()));
    for (int i = 0; i < 3; ++i) session->idle();
    session->setParameter(GetParam().automatedTag, GetParam().automatedValue);
    session->idle();
    session->closeEditor();
    XSync(display, False);
  };
  // The first rounds load fonts and Xlib's own tables once.
  for (int i = 0; i < 5; ++i) cycle();
  const std::size_t heap = mallinfo2().uordblks;
  const int clients = clientCount(display);
  for (int i = 0; i < 40; ++i) cycle();
  EXPECT_EQ(clientCount(display), clients) << "an editor's display connection stayed open";
  EXPECT_TRUE(childWindows(display, window->windowId()).empty()) << "an editor window stayed";
  // Slack for the allocator's bookkeeping; one leaked frame buffer alone is
  // more than 900 KB.
  EXPECT_LT(mallinfo2().uordblks, heap + 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Amps, AmpEditor, testing::ValuesIn(kAmps),
                         [](const testing::TestParamInfo<Amp>& info) { return std::string(info.param.name); });

// Gorvane's cabinet labels as drop targets of another X client, through the
// host program (the drag needs the editor idling while the source waits).
class GorvaneLabelDrop : public testing::Test {
 protected:
  static constexpr CRect kLabel1{105, 201, 265, 219};

  void SetUp() override {
    XSession& x = XSession::get();
    if (!x.available()) GTEST_SKIP() << x.why();
    display = x.display();
  }

  void startHost() {
    startEditorHost(display, {VSTHOST_PATH, "editor", GORVANE_PLUGIN_PATH, "--window", "--png", png}, host, editor);
  }
  // Stops the host; the picture it saved of the editor's last state.
  Picture stopHost() {
    EXPECT_TRUE(quitEditorHost(*host).empty()) << "a drop changes no parameter";
    host.reset();
    return readOpaquePng(png);
  }

  static Picture crop(const Picture& window, const CRect& r) {
    Picture out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(window[static_cast<std::size_t>(y) * 660 + x]);
    return out;
  }
  // The label as it draws itself with text after a drag entered it (the
  // thick frame stays after the drop); it covers its whole rectangle.
  static Picture labelShowing(const std::string& text) {
    auto* frame = new CFrame(CRect(0, 0, 660, 500), nullptr, nullptr);
    auto* label = new CLabel(kLabel1, nullptr);
    label->setFont(5);
    label->setFontColor(CColor{240, 214, 156, 255});
    frame->addView(label);
    CDragContainer drag({{CDragContainer::kText, text}});
    label->onDragEnter(nullptr, &drag, CPoint(150, 210));
    label->onDrop(nullptr, &drag, CPoint(150, 210));
    PixelBuffer buffer(660, 500);
    CDrawContext context(buffer);
    label->draw(&context);
    Picture out;
    for (int y = kLabel1.top; y < kLabel1.bottom; ++y)
      for (int x = kLabel1.left; x < kLabel1.right; ++x) out.push_back(buffer.pixel(x, y) | 0xff000000u);
    frame->forget();
    return out;
  }

  Display* display = nullptr;
  std::unique_ptr<ChildProcess> host;
  Window editor = 0;
  std::string png = testing::TempDir() + "gorvane_label_drop.png";
};

TEST_F(GorvaneLabelDrop, ADroppedFileShowsItsPathInTheLabel) {
  startHost();
  XdndSource source({"text/uri-list"}, {{"text/uri-list", "file:///tmp/my%20cabs/Greenback%204x12.wav\r\n"}});
  ASSERT_TRUE(source.ok());
  source.enter(editor);
  ASSERT_EQ(source.moveTo(editor, 150, 210), std::optional<bool>(true)) << "the label takes drops";
  auto finished = source.drop(editor);
  ASSERT_TRUE(finished) << "no XdndFinished";
  EXPECT_TRUE(finished->accepted);
  const Picture shown = stopHost();
  EXPECT_TRUE(crop(shown, kLabel1) == labelShowing("/tmp/my cabs/Greenback 4x12.wav"));
}

TEST_F(GorvaneLabelDrop, TheBackgroundRefusesADrop) {
  startHost();
  XdndSource source({"text/uri-list"}, {{"text/uri-list", "file:///tmp/x.wav\r\n"}});
  ASSERT_TRUE(source.ok());
  source.enter(editor);
  EXPECT_EQ(source.moveTo(editor, 330, 400), std::optional<bool>(false));
  source.leave(editor);
  const Picture shown = stopHost();
  EXPECT_FALSE(crop(shown, kLabel1) == labelShowing("/tmp/x.wav"));
}

}  // namespace
