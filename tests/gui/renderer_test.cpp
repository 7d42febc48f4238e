// The software renderer: rectangles, clipping, image parts, blending, text.
#include <gtest/gtest.h>

#include "platform/gui/c_bitmap.h"
#include "platform/gui/c_draw_context.h"
#include "platform/gui/font_table.h"
#include "test_support.h"

namespace {

constexpr std::uint32_t kBlack = 0xff000000u;
constexpr std::uint32_t kRed = 0xffff0000u;

int countPixels(const PixelBuffer& b, const CRect& r, std::uint32_t value) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += b.pixel(x, y) == value;
  return n;
}

// A 4×6 image whose pixel (x, y) is unique, opaque.
Forget<CBitmap> numberedImage() {
  PixelBuffer p(4, 6);
  // Steps of 16 per row exceed the width of 4, so no two pixels share a value; the + 1 keeps pixel
  // (0, 0) from equalling kBlack, which would hide a missing draw.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) p.setPixel(x, y, 0xff000000u | static_cast<std::uint32_t>(y * 16 + x + 1));
  // The Forget takes over the new bitmap's reference and must not be copied, since each copy's
  // destructor would call forget() again.
  return {new CBitmap(std::move(p))};
}

TEST(Renderer, FillAndFrameStayInsideTheirRectAndTheClip) {
  PixelBuffer target(20, 20, kBlack);
  CDrawContext c(target);
  c.setFillColor(kRedCColor);
  c.fillRect(CRect(-5, -5, 4, 3));  // partly off the buffer
  // Only x 0 to 3 and y 0 to 2 lie on the buffer: 4×3 = 12.
  EXPECT_EQ(countPixels(target, target.bounds(), kRed), 12);
  c.setClipRect(CRect(10, 10, 15, 15));
  c.fillRect(CRect(0, 0, 20, 20));
  EXPECT_EQ(countPixels(target, CRect(10, 10, 15, 15), kRed), 25);
  EXPECT_EQ(countPixels(target, target.bounds(), kRed), 12 + 25);

  PixelBuffer framed(10, 10, kBlack);
  CDrawContext f(framed);
  f.setFrameColor(kWhiteCColor);
  f.setLineWidth(2);
  // The 2-pixel line must grow inward from the rect's edges, leaving 3 to 6 untouched on both
  // axes.
  f.drawRect(CRect(1, 1, 9, 9));
  EXPECT_EQ(countPixels(framed, framed.bounds(), 0xffffffffu), 64 - 16);  // 8×8 minus the 4×4 inside
  EXPECT_EQ(framed.pixel(0, 0), kBlack);
  EXPECT_EQ(framed.pixel(4, 4), kBlack);
}

struct ImageCase {
  const char* what;
  CRect dest;
  CPoint offset;
  CRect clip;
};

class ImagePartCase : public testing::TestWithParam<ImageCase> {};

// Every pixel inside dest ∩ clip ∩ (the image placed at dest − offset)
// shows the image; every other pixel is left alone.
TEST_P(ImagePartCase, DrawsOnlyWhereImageRectAndClipMeet) {
  const ImageCase& k = GetParam();
  auto image = numberedImage();
  PixelBuffer target(16, 16, kBlack);
  CDrawContext c(target);
  c.setClipRect(k.clip);
  image->draw(&c, k.dest, k.offset);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Maps a target pixel back to the image. In the strip case dest starts at (5, 5) and the
      // offset is {0, 3}, so target (5, 5) expects image pixel (0, 3); with offset {-2, -1} the
      // same target pixel gives (-2, -1) and must stay black.
      int sx = x - k.dest.left + k.offset.h, sy = y - k.dest.top + k.offset.v;
      bool inside = k.dest.pointInside({x, y}) && k.clip.pointInside({x, y}) && sx >= 0 && sy >= 0 && sx < 4 &&
                    sy < 6;
      std::uint32_t want = inside ? image->pixels().pixel(sx, sy) : kBlack;
      ASSERT_EQ(target.pixel(x, y), want) << k.what << " at " << x << "," << y;
    }
}

// With offset {0, 6} the view starts below the image's 6 rows, so nothing may be drawn; with {0,
// 4} just rows 4 and 5 appear, at y 5 and 6. In the last case only x 14 to 15 and y 13 to 15 are
// on the target.
INSTANTIATE_TEST_SUITE_P(
    Table, ImagePartCase,
    testing::Values(ImageCase{"whole image in a larger view", CRect(2, 2, 12, 12), {0, 0}, CRect(0, 0, 16, 16)},
                    ImageCase{"view smaller than the image", CRect(2, 2, 4, 5), {0, 0}, CRect(0, 0, 16, 16)},
                    ImageCase{"second image of a strip", CRect(5, 5, 9, 8), {0, 3}, CRect(0, 0, 16, 16)},
                    ImageCase{"offset past the image's end", CRect(5, 5, 9, 8), {0, 6}, CRect(0, 0, 16, 16)},
                    ImageCase{"offset partly past the end", CRect(5, 5, 9, 11), {0, 4}, CRect(0, 0, 16, 16)},
                    ImageCase{"negative offset", CRect(5, 5, 12, 12), {-2, -1}, CRect(0, 0, 16, 16)},
                    ImageCase{"cut by the clip", CRect(2, 2, 12, 12), {0, 0}, CRect(3, 4, 5, 16)},
                    ImageCase{"view off the buffer", CRect(14, 13, 22, 22), {0, 0}, CRect(0, 0, 16, 16)}));

TEST(Renderer, AlphaIsBlendedOverWhatIsBelow) {
  PixelBuffer half(1, 1, 0x80ffffffu);  // white at alpha 128
  Forget<CBitmap> image{new CBitmap(std::move(half))};
  PixelBuffer target(1, 1, kBlack);
  CDrawContext c(target);
  image->draw(&c, CRect(0, 0, 1, 1));
  // White at alpha 128 over black gives 255 × 128 / 255 = 128, or 0x80 per channel, and the target
  // stays opaque.
  EXPECT_EQ(target.pixel(0, 0), 0xff808080u);
  // Fully transparent pixels change nothing.
  Forget<CBitmap> clear{new CBitmap(PixelBuffer(1, 1, 0x00ff0000u))};
  // The pixel holds red under its zero alpha, so a draw that ignored alpha would show.
  clear->draw(&c, CRect(0, 0, 1, 1));
  EXPECT_EQ(target.pixel(0, 0), 0xff808080u);
}

TEST(Renderer, TextIsDrawnInItsBoxOnly) {
  PixelBuffer target(100, 30, kBlack);
  CDrawContext c(target);
  c.setFont(kNormalFontSmaller);
  c.setFontColor(kWhiteCColor);
  ASSERT_GT(c.getStringWidth("Fixture"), 10) << "no face found: " << text::resolvedFontFile(kNormalFontSmaller);
  CRect box(10, 5, 60, 25);
  c.drawString("Fixture text that is too long", box, false, kLeftText);
  int lit = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      bool on = target.pixel(x, y) != kBlack;
      lit += on;
      if (on) {
        ASSERT_TRUE(box.pointInside({x, y})) << x << "," << y;
      }
    }
  // The box check also passes when nothing is drawn, so a minimum of lit pixels is needed.
  EXPECT_GT(lit, 30);
}

TEST(Renderer, FontTableResolvesSansAndMonospaceFaces) {
  // The stock table (sans) and an entry of the typewriter kind.
  std::string sans = text::resolvedFontFile(kNormalFont);
  EXPECT_FALSE(sans.empty());
  setFontTableEntry(kNormalFont, {"Courier New", 14, FontGeneric::kMonospace});
  std::string mono = text::resolvedFontFile(kNormalFont);
  // The font table is shared, so it is restored before the checks, and the sizes below are read
  // from the stock entries.
  resetFontTable();
  EXPECT_FALSE(mono.empty());
  EXPECT_NE(sans, mono);
  EXPECT_EQ(fontTableEntry(kNormalFontSmaller).size, 10);
  EXPECT_EQ(fontTableEntry(99).size, fontTableEntry(kNormalFont).size);
}

}  // namespace
