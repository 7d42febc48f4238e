/*
 * Decodes a PNG held in memory with libpng's row interface. Once the header is read, transforms
 * bring the accepted colour types and bit depths to four bytes per pixel, and the rows land in a
 * temporary buffer. They are packed into out only after the whole file has been read. An error on
 * the way long-jumps to the setjmp in decodePng, which frees the libpng structs and returns false
 * with out empty.
 */
#include "platform/gui/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

struct MemoryReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Written as a subtraction because pos + length could overflow; pos never passes size, so the
  // difference cannot wrap. png_error does not return.
  if (length > r->size - r->pos) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
}

// Silences libpng's warnings; errors still long-jump back to the caller.
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool decodePng(const unsigned char* data, std::size_t size, PixelBuffer& out) {
  out.resize(0, 0);
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemoryReader reader{data, size, 0};
  // Declared before setjmp so that a long jump finds them in a defined state.
  std::vector<unsigned char> pixels;
  std::vector<png_bytep> rows;
  // Gives 0 on the direct pass and non-zero after a jump. The jump runs no destructors, so objects
  // that need one must not be created between here and the last libpng call.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out.resize(0, 0);
    return false;
  }
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);

  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int colorType = png_get_color_type(png, info);
  int bitDepth = png_get_bit_depth(png, info);
  // Caps the buffer below at 16384 * 65536 * 4 bytes, which is 4 GiB, and keeps both sizes within
  // int.
  if (width == 0 || height == 0 || width > 16384 || height > 65536) png_error(png, "size");

  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);  // adds alpha where there is none
  png_set_bgr(png);                               // B, G, R, A in memory = 0xAARRGGBB words
  png_set_interlace_handling(png);
  // Has to follow the transform requests and precede the row size check, since it updates info to
  // describe the transformed rows.
  png_read_update_info(png, info);
  // A row of 100 pixels must take 400 bytes; longer rows would run past the slots set up below.
  if (png_get_rowbytes(png, info) != width * 4) png_error(png, "layout");

  pixels.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so that a file cut off after its image data fails as well.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  out.resize(static_cast<int>(width), static_cast<int>(height));
  for (png_uint_32 y = 0; y < height; ++y) {
    const unsigned char* s = rows[y];
    std::uint32_t* d = out.row(static_cast<int>(y));
    // Shifts make the word independent of the machine's byte order: bytes 10, 20, 30, ff (hex)
    // become 0xff302010.
    for (png_uint_32 x = 0; x < width; ++x, s += 4)
      d[x] = std::uint32_t{s[0]} | (std::uint32_t{s[1]} << 8) | (std::uint32_t{s[2]} << 16) |
             (std::uint32_t{s[3]} << 24);
  }
  return true;
}
