// The sets of images the build draws, one per library that embeds them.
#pragma once

#include <string>
#include <vector>

#include "tools/artwork/canvas.h"

namespace art {

struct ArtworkImage {
  std::string file;  // written into the set's output folder
  Canvas (*draw)();
};

struct ArtworkSet {
  std::string name;
  std::vector<ArtworkImage> images;
};

const std::vector<ArtworkSet>& artworkSets();

// One function per set, each in its own file.
ArtworkSet fixtureArtwork();
ArtworkSet tumbraArtwork();
ArtworkSet sindraArtwork();
ArtworkSet gorvaneArtwork();

}  // namespace art
