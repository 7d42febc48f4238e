// This family's private editor requests, for hosts that show an editor
// without a window (tests, the command-line host):
//
// - effEditOpen with a null ptr opens the editor offscreen: it draws into
//   its own pixels and shows nothing. effEditIdle and effEditClose work as
//   with a window.
// - effVendorSpecific with index kEditorExtensionMagic and value
//   kEditorSnapshot copies what the open editor shows into the host's
//   EditorSnapshot (ptr), after drawing what changed. The editor always
//   writes width and height; it copies the pixels only when capacity holds
//   width·height words, and then answers 1; otherwise 0. UI thread only.
#pragma once

#include <cstdint>

#include "platform/vst2/vst_abi.h"

inline constexpr VstInt32 kEditorExtensionMagic = fourCharCode("VnkE");

enum EditorExtensionCommand : VstIntPtr {
  kEditorSnapshot = 1,
};

struct EditorSnapshot {
  VstInt32 width;
  VstInt32 height;
  // Row after row, top first; each word 0xAARRGGBB (alpha 255).
  std::uint32_t* pixels;
  VstInt32 capacity;  // words the host provides at pixels
};
