// Writes a canvas as an 8-bit RGBA PNG.
#pragma once

#include <string>

#include "tools/artwork/canvas.h"

namespace art {
bool writePng(const std::string& path, const Canvas& canvas, std::string& error);
}
