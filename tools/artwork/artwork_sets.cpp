/*
 * Gathers the four sets into one list, built on the first call and kept for later ones.
 */
#include "tools/artwork/artwork_sets.h"

namespace art {

const std::vector<ArtworkSet>& artworkSets() {
  static const std::vector<ArtworkSet> sets = {
      fixtureArtwork(),
      tumbraArtwork(),
      sindraArtwork(),
      gorvaneArtwork(),
  };
  return sets;
}

}  // namespace art
