// The cabinet name label on its own: its box, frame and text as drawn, the
// drag frame and cursors, and what a drop or a refresh may put into its
// 255 characters.
#include <gtest/gtest.h>

#include <string>

#include "gorvane/c_label.h"
#include "platform/gui/c_drag_container.h"
#include "platform/gui/c_draw_context.h"
#include "platform/gui/c_frame.h"
#include "platform/gui/pixel_buffer.h"

namespace {

// Neither the box's black nor the buffer's white, so a pixel's exact colour tells whether it
// belongs to the frame, the fill or the surroundings.
const CColor kPale{240, 214, 156, 255};
// Right and bottom are exclusive: the last column drawn is 169 and the last row 25.
const CRect kRect(10, 8, 170, 26);  // 160 × 18, as a cabinet label

// Draws into a fresh white buffer that leaves 10 pixels free at either side of kRect and 8 above
// and below, so paint outside the label would show. The buffer comes back by value, so a later
// draw cannot alter an earlier picture.
PixelBuffer drawn(CLabel& label) {
  PixelBuffer buffer(180, 34, kWhiteCColor.toPixel());
  CDrawContext context(buffer);
  label.draw(&context);
  return buffer;
}

// The caller owns the reference: it either calls forget() itself or hands the label to a frame
// through addView. The font colour set here also colours the frame line, which is why the tests
// look for kPale there.
CLabel* makeLabel(const char* text) {
  auto* l = new CLabel(kRect, text);
  l->setFont(5);
  l->setFontColor(kPale);
  return l;
}

TEST(CLabel, DrawsABlackBoxWithAFrameAndTheTextFromTheLeftEdgeCentredVertically) {
  CLabel* label = makeLabel("Empty");
  EXPECT_TRUE(label->isDirty());
  const PixelBuffer px = drawn(*label);
  EXPECT_FALSE(label->isDirty());
  const std::uint32_t pale = kPale.toPixel(), black = kBlackCColor.toPixel();
  EXPECT_EQ(px.pixel(9, 15), kWhiteCColor.toPixel()) << "nothing outside";
  for (int y = kRect.top; y < kRect.bottom; ++y) {
    EXPECT_EQ(px.pixel(kRect.left, y), pale) << "left frame at " << y;
    EXPECT_EQ(px.pixel(kRect.right - 1, y), pale) << "right frame at " << y;
  }
  for (int x = kRect.left; x < kRect.right; ++x) {
    EXPECT_EQ(px.pixel(x, kRect.top), pale);
    EXPECT_EQ(px.pixel(x, kRect.bottom - 1), pale);
  }
  EXPECT_EQ(px.pixel(kRect.left + 1, kRect.top + 1), black) << "one-pixel frame";
  EXPECT_EQ(px.pixel(kRect.right - 3, kRect.top + 9), black) << "filled past the text";
  // The text: pixels not black inside the frame.
  int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
  // The scan skips the one-pixel frame and counts every shade other than pure black, so softened
  // glyph edges belong to the text. If nothing was drawn, maxX stays at -1 and the assertion below
  // ends the test before the bounds are used.
  for (int y = kRect.top + 1; y < kRect.bottom - 1; ++y)
    for (int x = kRect.left + 1; x < kRect.right - 1; ++x)
      if (px.pixel(x, y) != black) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0) << "some text is drawn";
  EXPECT_GE(minX, kRect.left + 1);
  EXPECT_LE(minX, kRect.left + 4) << "starts one pixel from the left edge";
  // The box's middle is at x = 90; text ending before x = 70 cannot be centred on it.
  EXPECT_LT(maxX, kRect.left + 60) << "left-aligned, not centred";
  // Rows 8 to 25 have their centre at 16.5, so the middle of the glyphs may lie between 14.5 and
  // 18.5.
  const double middle = (minY + maxY) / 2.0, centre = (kRect.top + kRect.bottom - 1) / 2.0;
  EXPECT_NEAR(middle, centre, 2.0) << "centred vertically";
  label->forget();
}

TEST(CLabel, ADragOverItThickensTheFrameAndSetsTheCursors) {
  // The cursor is read back from the frame, so this label needs a parent, unlike those in the
  // other tests.
  auto* frame = new CFrame(CRect(0, 0, 180, 34), nullptr, nullptr);
  CLabel* label = makeLabel("Empty");
  frame->addView(label);
  CDragContainer drag({{CDragContainer::kFile, "/cabs/a.wav"}});
  label->onDragEnter(nullptr, &drag, CPoint(20, 15));
  EXPECT_TRUE(label->isDragHover());
  EXPECT_EQ(frame->getCursor(), kCursorCopy);
  EXPECT_TRUE(label->isDirty());
  const std::uint32_t pale = kPale.toPixel(), black = kBlackCColor.toPixel();
  PixelBuffer px = drawn(*label);
  // Row 10 is the first one below a two-pixel top edge, so column 11 is pale here only because of
  // the left edge, and column 12 is already fill.
  EXPECT_EQ(px.pixel(kRect.left + 1, kRect.top + 2), pale) << "two-pixel frame";
  EXPECT_EQ(px.pixel(kRect.left + 2, kRect.top + 2), black);
  label->onDragLeave(nullptr, &drag, CPoint(200, 15));
  EXPECT_FALSE(label->isDragHover());
  EXPECT_EQ(frame->getCursor(), kCursorNotAllowed);
  px = drawn(*label);
  EXPECT_EQ(px.pixel(kRect.left + 1, kRect.top + 2), black) << "one pixel again";
  // A drop keeps the hover state: the thick frame stays until a drag leaves.
  label->onDragEnter(nullptr, &drag, CPoint(20, 15));
  EXPECT_TRUE(label->onDrop(nullptr, &drag, CPoint(20, 15)));
  EXPECT_TRUE(label->isDragHover());
  EXPECT_STREQ(label->getText(), "/cabs/a.wav");
  // Releases the label too, which the frame took over in addView.
  frame->forget();
}

// Each label starts as "Empty", so that value in shown means the drop left the text alone, while
// "" means it was cleared.
struct DropCase {
  const char* what;
  std::vector<CDragContainer::Item> items;
  std::string shown;
};

// Failure messages then show the description; it contains spaces, which test names may not, hence
// the plain index in the names below.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

class LabelDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(LabelDrop, ShowsTheFirstFileOrTextItemCutTo255Characters) {
  CLabel* label = makeLabel("Empty");
  CDragContainer drag(GetParam().items);
  // A drop is accepted even when it has no usable item.
  EXPECT_TRUE(label->onDrop(nullptr, &drag, CPoint(20, 15)));
  EXPECT_EQ(std::string(label->getText()), GetParam().shown);
  label->forget();
}

const std::string kLong(300, 'p');

// The explicit length 5 keeps the zero byte and "cd" in the item; built from the bare literal, the
// string would already end at "ab" and the label's own cut would go untested.
INSTANTIATE_TEST_SUITE_P(
    Table, LabelDrop,
    ::testing::Values(
        DropCase{"file path", {{CDragContainer::kFile, "/home/me/cabs/Greenback 4x12.wav"}},
                 "/home/me/cabs/Greenback 4x12.wav"},
        DropCase{"text", {{CDragContainer::kText, "my cabinet"}}, "my cabinet"},
        DropCase{"only the first item",
                 {{CDragContainer::kText, "first"}, {CDragContainer::kFile, "/second.wav"}},
                 "first"},
        DropCase{"300 characters", {{CDragContainer::kFile, kLong}}, std::string(255, 'p')},
        DropCase{"binary data ends at its zero byte", {{CDragContainer::kText, std::string("ab\0cd", 5)}}, "ab"},
        DropCase{"empty text", {{CDragContainer::kText, ""}}, ""},
        DropCase{"an item of unknown kind changes nothing", {{CDragContainer::kUnknown, "junk"}}, "Empty"},
        DropCase{"no item changes nothing", {}, "Empty"}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return "Case" + std::to_string(info.index); });

TEST(CLabel, TextFromItsCreatorOrARefreshIsBoundedAndANullTextIgnored) {
  auto* none = new CLabel(kRect, nullptr);
  EXPECT_STREQ(none->getText(), "");
  none->setText("Open back");
  none->setText(nullptr);
  EXPECT_STREQ(none->getText(), "Open back");
  EXPECT_TRUE(none->onDrop(nullptr, nullptr, CPoint(20, 15)));
  EXPECT_STREQ(none->getText(), "Open back");
  none->setText(kLong.c_str());
  EXPECT_EQ(std::string(none->getText()), std::string(255, 'p'));
  none->forget();
  // The creator is a second way in for text, so its limit is checked apart from setText's.
  auto* cut = new CLabel(kRect, kLong.c_str());
  EXPECT_EQ(std::string(cut->getText()), std::string(255, 'p'));
  // The base's defaults stay: black box, white text at font 3, no image.
  EXPECT_EQ(cut->getBackColor(), kBlackCColor);
  // Built directly, because makeLabel would have replaced the default font and colour.
  EXPECT_EQ(cut->getFontColor(), kWhiteCColor);
  EXPECT_EQ(cut->getFont(), 3);
  EXPECT_EQ(cut->getBackground(), nullptr);
  cut->forget();
}

}  // namespace
