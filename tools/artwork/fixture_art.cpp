// The images of the toolkit's test editor and tests. Sizes are what the
// tests and the fixture plug-in expect; change them together.
#include "tools/artwork/artwork_sets.h"
#include "tools/artwork/control_art.h"

namespace art {

ArtworkSet fixtureArtwork() {
  return {"gui_fixture",
          {
              {"background.png", [] { return panel(240, 140, Rgba{0.25f, 0.3f, 0.36f, 1}); }},
              {"knob.png", [] { return knobStrip(40, 31); }},
              {"toggle.png", [] { return toggleStrip(30, 20, Rgba{0.35f, 0.35f, 0.38f, 1}, Rgba{0.2f, 0.55f, 0.3f, 1}); }},
              // One image only: its pressed picture lies outside the bitmap.
              {"kick.png", [] { return pushButton(20, 20, Rgba{0.6f, 0.32f, 0.25f, 1}); }},
              {"label.png", [] { return textBox(60, 15); }},
              {"switch.png", [] { return toggleStrip(24, 12, Rgba{0.3f, 0.3f, 0.6f, 1}, Rgba{0.6f, 0.3f, 0.3f, 1}); }},
          }};
}

}  // namespace art
