// Copies renderer pixels into an XImage of any TrueColor layout.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/gui/pixel_buffer.h"

// Copies area of pixels to the same place in image (which has the size of
// pixels); the area is cut to both.
void copyToXImage(const PixelBuffer& pixels, const CRect& area, XImage& image);
