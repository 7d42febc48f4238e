// Drag and drop from another X client onto the fixture editor in a real
// window: the editor answers whether the view under the pointer takes the
// drop, fetches the data on the drop, and its drop label shows the first
// item and reports what it got as an automation call.
// gtest before Xlib, whose macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "child_process.h"
#include "editor_host.h"
#include "opaque_png.h"
#include "platform/vst2/audio_effect.h"
#include "tests/gui/fixtures/fixture_editor.h"
#include "tests/gui/fixtures/fixture_effect.h"
#include "tests/gui/fixtures/fixture_layout.h"
#include "x_session.h"
#include "xdnd_source.h"

namespace {

using namespace fixture;

constexpr CPoint kOnDropLabel(kDropRect.left + 30, kDropRect.top + 8);
constexpr CPoint kOnBackground(5, 5);
constexpr int kFileReport = kDropReportIndex + CDragContainer::kFile;
constexpr int kTextReport = kDropReportIndex + CDragContainer::kText;

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

// What the editor shows once text was dropped on the label after a drag
// entered it, rendered offscreen in this process.
std::vector<std::uint32_t> expectedAfterDrop(long type, const std::string& text) {
  FixtureEffect effect(quietHost);
  auto* editor = static_cast<FixtureEditor*>(effect.getEditor());
  editor->open(nullptr);
  CFrame* frame = editor->getFrame();
  CDragContainer none, drag;
  drag.add(static_cast<CDragContainer::ItemType>(type), text);
  frame->dragEnter(&none, kOnDropLabel);
  frame->drop(&drag, kOnDropLabel);
  frame->update();
  std::vector<std::uint32_t> pixels;
  const PixelBuffer& p = frame->pixels();
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) pixels.push_back(p.pixel(x, y) | 0xff000000u);
  editor->close();
  return pixels;
}

class XdndDrop : public testing::Test {
 protected:
  void SetUp() override {
    XSession& x = XSession::get();
    if (!x.available()) GTEST_SKIP() << x.why();
    display = x.display();
  }
  void TearDown() override {
    if (host) host->wait();
  }

  void startHost() {
    Window top = 0;
    ASSERT_NO_FATAL_FAILURE(startEditorHost(
        display, {VSTHOST_PATH, "editor", FIXTURE_PLUGIN_PATH, "--window", "--png", png}, host, editor, &top));
    // Away from the screen's corner, so positions must be translated.
    XMoveWindow(display, top, 37, 23);
    XSync(display, False);
  }

  // Stops the host; the drop label's reports as (index, value).
  std::vector<std::pair<int, float>> stopHost() {
    std::vector<std::pair<int, float>> reports = quitEditorHost(*host);
    host.reset();
    return reports;
  }

  std::vector<std::uint32_t> savedPicture() { return readOpaquePng(png); }

  Display* display = nullptr;
  std::unique_ptr<ChildProcess> host;
  Window editor = 0;
  std::string png = testing::TempDir() + "gui_e2e_xdnd.png";
};

TEST_F(XdndDrop, WindowSaysItIsADropTarget) {
  startHost();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, editor, XInternAtom(display, "XdndAware", False), 0, 1, False, AnyPropertyType,
                               &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(type, XInternAtom(display, "ATOM", False));
  EXPECT_EQ(format, 32);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(*reinterpret_cast<long*>(data), 5);
  XFree(data);
  stopHost();
}

// The label shows what was dropped; each case a host of its own.
TEST_F(XdndDrop, DroppedItemsReachTheLabel) {
  struct Case {
    const char* name;
    std::vector<std::string> types;
    std::map<std::string, std::string> data;
    std::vector<std::string> requested;
    int report;
    float count;
    std::string shown;
  };
  const std::string list = "# two files and a link\r\nfile:///tmp/some%20dir/cab%C3%A9.wav\r\n"
                           "https://example.com/x.wav\r\nfile://localhost/tmp/second.wav\r\n";
  const Case cases[] = {
      // Four types: the source lists them in a property.
      {"file list, types in a list",
       {"text/x-moz-url", "UTF8_STRING", "text/plain", "text/uri-list"},
       {{"text/uri-list", list}, {"UTF8_STRING", "not this"}},
       {"text/uri-list"},
       kFileReport,
       2.0f,
       "/tmp/some dir/cab\xC3\xA9.wav"},
      {"text", {"UTF8_STRING"}, {{"UTF8_STRING", "Cabinet 4x12"}}, {"UTF8_STRING"}, kTextReport, 1.0f,
       "Cabinet 4x12"},
      // The source cannot give its URI list after all; its text serves.
      {"falls back to text",
       {"text/uri-list", "text/plain"},
       {{"text/plain", "plain words"}},
       {"text/uri-list", "text/plain"},
       kTextReport,
       1.0f,
       "plain words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startHost();
    XdndSource source(c.types, c.data);
    ASSERT_TRUE(source.ok());
    source.enter(editor);
    ASSERT_EQ(source.moveTo(editor, kOnDropLabel.h - 10, kOnDropLabel.v), std::optional<bool>(true));
    ASSERT_EQ(source.moveTo(editor, kOnDropLabel.h, kOnDropLabel.v), std::optional<bool>(true));
    auto finished = source.drop(editor);
    ASSERT_TRUE(finished) << "no XdndFinished";
    EXPECT_TRUE(finished->accepted);
    EXPECT_EQ(finished->action, "XdndActionCopy");
    EXPECT_EQ(finished->requested, c.requested);
    auto reports = stopHost();
    std::vector<std::pair<int, float>> want = {{c.report, c.count}};
    EXPECT_EQ(reports, want);
    int type = c.report - kDropReportIndex;
    EXPECT_TRUE(savedPicture() == expectedAfterDrop(type, c.shown)) << "the label does not show " << c.shown;
  }
}

// Drops nothing can take end refused, and the label never hears of them.
TEST_F(XdndDrop, RefusedDropsChangeNothing) {
  startHost();
  {
    XdndSource source({"text/uri-list"}, {{"text/uri-list", "file:///tmp/a.wav\r\n"}});
    ASSERT_TRUE(source.ok());
    source.enter(editor);
    EXPECT_EQ(source.moveTo(editor, kOnBackground.h, kOnBackground.v), std::optional<bool>(false));
    EXPECT_EQ(source.moveTo(editor, kOnDropLabel.h, kOnDropLabel.v), std::optional<bool>(true));
    EXPECT_EQ(source.moveTo(editor, kOnBackground.h, kOnBackground.v), std::optional<bool>(false));
    auto finished = source.drop(editor);  // where nothing takes it
    ASSERT_TRUE(finished);
    EXPECT_FALSE(finished->accepted);
    EXPECT_EQ(finished->action, "");
    EXPECT_TRUE(finished->requested.empty()) << "data fetched for a refused drop";
  }
  {
    // Only types no view can use: refused even over the label.
    XdndSource source({"image/png"}, {{"image/png", "\x89PNG"}});
    source.enter(editor);
    EXPECT_EQ(source.moveTo(editor, kOnDropLabel.h, kOnDropLabel.v), std::optional<bool>(false));
    source.leave(editor);
  }
  {
    // More than the editor reads: refused after it looked.
    XdndSource source({"text/uri-list"}, {{"text/uri-list", "file:///" + std::string(64 * 1024, 'x')}});
    source.enter(editor);
    EXPECT_EQ(source.moveTo(editor, kOnDropLabel.h, kOnDropLabel.v), std::optional<bool>(true));
    auto finished = source.drop(editor);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(finished->accepted);
  }
  {
    // The source gives no data at all.
    XdndSource source({"UTF8_STRING"}, {});
    source.enter(editor);
    EXPECT_EQ(source.moveTo(editor, kOnDropLabel.h, kOnDropLabel.v), std::optional<bool>(true));
    auto finished = source.drop(editor);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(finished->accepted);
  }
  {
    // A source that vanishes in the middle of a drag: the editor's answers
    // and its look at the type list name a window that is gone. The host
    // lives on and the next drag works.
    // The next source exists first, so the server cannot give it the id of
    // the gone one.
    XdndSource source({"UTF8_STRING"}, {{"UTF8_STRING", "after"}});
    Window gone = 0;
    {
      XdndSource vanishing({"UTF8_STRING"}, {});
      gone = vanishing.window();
    }
    auto sendAsGone = [&](const char* type, long l1, long l2) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = editor;
      e.xclient.message_type = XInternAtom(display, type, False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(gone);
      e.xclient.data.l[1] = l1;
      e.xclient.data.l[2] = l2;
      XSendEvent(display, editor, False, NoEventMask, &e);
      XFlush(display);
    };
    sendAsGone("XdndEnter", (5L << 24) | 1, 0);  // types in the gone window's list
    sendAsGone("XdndEnter", 5L << 24, static_cast<long>(XInternAtom(display, "UTF8_STRING", False)));
    sendAsGone("XdndPosition", 0, 0);
    source.enter(editor);
    EXPECT_EQ(source.moveTo(editor, kOnDropLabel.h, kOnDropLabel.v), std::optional<bool>(true));
    source.leave(editor);
  }
  EXPECT_TRUE(stopHost().empty());
}

}  // namespace
