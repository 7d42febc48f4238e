/*
 * Turns the canvas into 8-bit words and lets libpng's simplified interface write the file in one
 * call. On failure it returns false with libpng's message in error; on success error is left
 * alone.
 */
#include "tools/artwork/png_writer.h"

#include <png.h>

namespace art {

bool writePng(const std::string& path, const Canvas& canvas, std::string& error) {
  std::vector<std::uint32_t> pixels = canvas.pixels();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.width());
  image.height = static_cast<png_uint_32>(canvas.height());
  // The words have alpha in the top byte, so in little-endian memory their bytes run blue, green,
  // red, alpha.
  image.format = PNG_FORMAT_BGRA;
  // The stride counts 8-bit components, hence four per pixel.
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), canvas.width() * 4, nullptr)) {
    error = image.message;
    return false;
  }
  return true;
}

}  // namespace art
