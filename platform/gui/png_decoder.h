// PNG images decoded from memory into the renderer's pixel format: palette
// and gray expanded, 16-bit reduced to 8, alpha added when the image has
// none. Any thread; no shared state.
#pragma once

#include <cstddef>

#include "platform/gui/pixel_buffer.h"

// Returns false (and leaves out empty) for data that is not a whole PNG.
bool decodePng(const unsigned char* data, std::size_t size, PixelBuffer& out);
