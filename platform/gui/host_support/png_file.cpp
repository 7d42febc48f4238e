/*
 * Converts between 32-bit pixel words and PNG files through libpng's simplified API. Both
 * directions use the BGRA byte format, which on a little-endian machine is a 0xAARRGGBB word in
 * memory, so no channel is moved by hand. The reader sets width and height only on success, but
 * pixels may already have been resized when it fails.
 */
#include "platform/gui/host_support/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

bool writePngFile(const std::string& path, int width, int height, const std::uint32_t* pixels, std::string& error) {
  if (width <= 0 || height <= 0 || !pixels) {
    error = "no image to write";
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;  // the words' bytes in memory
  // The stride counts components, not pixels: a row of 10 pixels has a stride of 40.
  if (!png_image_write_to_stdio(&image, file.get(), 0, pixels, width * 4, nullptr)) {
    error = "cannot encode " + path + ": " + image.message;
    return false;
  }
  return true;
}

bool readPngFile(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
                 std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "cannot read " + path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  // A stride of 0 means tightly packed rows, which matches the words allocated above.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = "cannot decode " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}
