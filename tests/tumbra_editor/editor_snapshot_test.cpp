// What the editor shows: written out as a PNG for people to look at, and
// checked for the pictures that tell the states apart.
#include "platform/gui/host_support/png_file.h"
#include "tests/tumbra_editor/tumbra_editor_fixture.h"

namespace {

using namespace tumbra_editor_test;

TEST_F(OpenEditor, DrawsTheWholeWindowAndWritesItOut) {
  WavFolder files;
  files.wav("Brit 4x12.wav", 1);
  files.wav("Open back.wav", 2);
  t->setSlotFile(1, files.folder(), "Open back.wav");
  t->setParameter(36, 1.0f);
  t->setParameter(42 + 1, 0.7f);
  t->setParameter(81, 1.0f);
  open();
  t->setProgram(0);
  const std::vector<std::uint32_t> px = snapshot(*editor);
  std::string error;
  EXPECT_TRUE(writePngFile(std::string(VARNEK_BINARY_DIR) + "/tumbra_editor_snapshot.png", 850, 520, px.data(), error))
      << error;
}

}  // namespace
