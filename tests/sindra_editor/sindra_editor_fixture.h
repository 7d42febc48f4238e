// A Sindra effect with its editor, opened offscreen, and what a host hears
// of it (automation calls).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/vst2/editor_extension.h"
#include "sindra/oskel.h"
#include "sindra/oskel_editor.h"
#include "tests/editor_support/open_editor.h"

namespace sindra_editor_test {

using editor_support::automated;
using editor_support::recordingHost;

using OpenEditor = editor_support::OpenEditor<Oskel, SDEditor, 707, 321>;

}  // namespace sindra_editor_test
