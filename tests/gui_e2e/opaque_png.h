// A picture the host saved as PNG, read back with every pixel opaque, as
// the screen shows it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/host_support/png_file.h"

inline std::vector<std::uint32_t> readOpaquePng(const std::string& path, int& width, int& height) {
  std::vector<std::uint32_t> pixels;
  std::string error;
  EXPECT_TRUE(readPngFile(path, width, height, pixels, error)) << error;
  for (auto& p : pixels) p |= 0xff000000u;
  return pixels;
}

inline std::vector<std::uint32_t> readOpaquePng(const std::string& path) {
  int width = 0, height = 0;
  return readOpaquePng(path, width, height);
}
