// Images from the library's embedded resources and PNG decoding.
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "platform/gui/c_bitmap.h"
#include "platform/gui/png_decoder.h"
#include "platform/gui/resource_lookup.h"
#include "test_support.h"

namespace {

// The PNG and the bitmap with id 3 differ in size, so 20×20 rather than 60×15 shows which kind was
// taken first. An id found in neither kind still gives an object that can be asked: not loaded,
// 0×0.
TEST(BitmapLoading, PngResourceFirstThenBitmapResource) {
  struct Case {
    int id;
    int width, height;  // 0, 0: not loaded
  };
  // 3 exists as PNG (20×20) and as bitmap (60×15); 6 only as bitmap; 128
  // only as bitmap; 99 not at all.
  for (Case c : {Case{3, 20, 20}, Case{6, 30, 40}, Case{128, 240, 140}, Case{1, 40, 31 * 40}, Case{99, 0, 0}}) {
    Forget<CBitmap> b{new CBitmap(c.id)};
    EXPECT_EQ(b->isLoaded(), c.width > 0) << c.id;
    EXPECT_EQ(b->getWidth(), c.width) << c.id;
    EXPECT_EQ(b->getHeight(), c.height) << c.id;
  }
}

TEST(BitmapLoading, ReferencesKeepTheImageAlive) {
  // Counted relative to the start, because other live objects may exist when the test begins.
  long before = CReferenceCounter::liveObjects();
  auto* b = new CBitmap(1);
  // A new bitmap starts with one reference, so this makes two. The first forget() leaves the
  // object alive and the second destroys it, so b must not be used after that.
  b->remember();
  EXPECT_EQ(b->getNbReference(), 2);
  b->forget();
  EXPECT_EQ(CReferenceCounter::liveObjects(), before + 1);
  b->forget();
  EXPECT_EQ(CReferenceCounter::liveObjects(), before);
}

// Encodes one image with libpng in the given format.
std::vector<unsigned char> encode(int colorType, int bitDepth, int width, int height,
                                  const std::vector<unsigned char>& raw, const std::vector<png_color>& palette = {},
                                  const std::vector<png_byte>& trns = {}) {
  std::vector<unsigned char> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A lambda without captures is needed for libpng's C callback, so the target vector travels as
  // the io pointer. libpng calls it several times per image and each call appends, so out must
  // outlive png.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency must be set before png_write_info, which writes them ahead of the
  // image data. tRNS holds one alpha per palette entry and missing entries count as opaque: {0}
  // makes entry 0 transparent and leaves entry 1 solid.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  png_write_info(png, info);
  // Rows are packed without padding, so the total divides evenly: two 16-bit RGB pixels give 12
  // bytes, two 2-bit gray ones a single byte. The height must be at least 1.
  std::size_t rowBytes = raw.size() / static_cast<std::size_t>(height);
  for (int y = 0; y < height; ++y) png_write_row(png, raw.data() + static_cast<std::size_t>(y) * rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Expected pixels read as 0xAARRGGBB with colour not multiplied by alpha: bytes 10, 20, 30, 40
// become 0x280a141e.
struct FormatCase {
  const char* what;
  std::vector<unsigned char> png;
  std::vector<std::uint32_t> expected;  // 2×1 pixels
};

std::vector<FormatCase> formatCases() {
  // Low depths are scaled to the full range: 2-bit 3 becomes 0xff and 1 becomes 0x55. 16-bit
  // samples keep their high byte, so 0x1234 becomes 0x12. Fully transparent pixels keep their
  // colour.
  return {
      {"rgba", encode(PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 1, {10, 20, 30, 40, 50, 60, 70, 255}),
       {0x280a141eu, 0xff323c46u}},
      {"rgb gets opaque alpha", encode(PNG_COLOR_TYPE_RGB, 8, 2, 1, {1, 2, 3, 4, 5, 6}), {0xff010203u, 0xff040506u}},
      {"gray expanded", encode(PNG_COLOR_TYPE_GRAY, 8, 2, 1, {0, 200}), {0xff000000u, 0xffc8c8c8u}},
      {"2-bit gray expanded", encode(PNG_COLOR_TYPE_GRAY, 2, 2, 1, {0b11010000}), {0xffffffffu, 0xff555555u}},
      {"gray with alpha", encode(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, 1, {100, 0, 100, 255}), {0x00646464u, 0xff646464u}},
      {"palette", encode(PNG_COLOR_TYPE_PALETTE, 8, 2, 1, {1, 0}, {{255, 0, 0}, {0, 0, 255}}),
       {0xff0000ffu, 0xffff0000u}},
      {"palette with transparency", encode(PNG_COLOR_TYPE_PALETTE, 8, 2, 1, {0, 1}, {{255, 0, 0}, {0, 0, 255}}, {0}),
       {0x00ff0000u, 0xff0000ffu}},
      {"16-bit reduced", encode(PNG_COLOR_TYPE_RGB, 16, 2, 1, {0xff, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34}),
       {0xffff8000u, 0xff000012u}},
  };
}

TEST(PngDecoder, EveryFormatBecomesEightBitWithAlpha) {
  for (const FormatCase& c : formatCases()) {
    PixelBuffer out;
    ASSERT_TRUE(decodePng(c.png.data(), c.png.size(), out)) << c.what;
    ASSERT_EQ(out.width(), 2) << c.what;
    ASSERT_EQ(out.height(), 1) << c.what;
    EXPECT_EQ(out.pixel(0, 0), c.expected[0]) << c.what;
    EXPECT_EQ(out.pixel(1, 0), c.expected[1]) << c.what;
  }
}

TEST(PngDecoder, RejectsWhatIsNotAWholePng) {
  std::vector<unsigned char> good = encode(PNG_COLOR_TYPE_RGB, 8, 2, 1, {1, 2, 3, 4, 5, 6});
  // Half of the file still has a valid signature, so the decoder must notice the missing rest,
  // while the 40 equal bytes fail at the signature.
  std::vector<unsigned char> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<unsigned char> notPng(40, 7);
  for (const auto& data : {truncated, notPng, std::vector<unsigned char>{}}) {
    // Starts non-empty, so the check below proves that a failed decode clears the output.
    PixelBuffer out(3, 3);
    EXPECT_FALSE(decodePng(data.data(), data.size(), out));
    EXPECT_TRUE(out.empty());
  }
  // Confirms that id 128 has no PNG, so loading it as a CBitmap has to fall back to the bitmap
  // resource.
  EXPECT_EQ(findResource(ResourceKind::kPng, 128), nullptr);
  EXPECT_NE(findResource(ResourceKind::kBitmap, 128), nullptr);
}

}  // namespace
