// varnek_artwork SET OUTDIR   draws every image of SET into OUTDIR
// varnek_artwork --list SET   prints the files SET writes
#include <cstdio>
#include <string>

#include "tools/artwork/artwork_sets.h"
#include "tools/artwork/png_writer.h"

// Exit status tells a build script what went wrong: 0 when the set was drawn or listed, 1 when an
// image could not be written, 2 for wrong usage or an unknown set.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: varnek_artwork SET OUTDIR | --list SET\n");
    return 2;
  }
  bool list = std::string(argv[1]) == "--list";
  std::string name = list ? argv[2] : argv[1];
  for (const art::ArtworkSet& set : art::artworkSets()) {
    if (set.name != name) continue;
    for (const art::ArtworkImage& image : set.images) {
      if (list) {
        std::printf("%s\n", image.file.c_str());
        continue;
      }
      std::string error;
      // Nothing here creates OUTDIR, so it must exist already. The first failure ends the run and
      // leaves the images written before it in place.
      if (!art::writePng(std::string(argv[2]) + "/" + image.file, image.draw(), error)) {
        std::fprintf(stderr, "varnek_artwork: %s: %s\n", image.file.c_str(), error.c_str());
        return 1;
      }
    }
    return 0;
  }
  std::fprintf(stderr, "varnek_artwork: no set named %s\n", name.c_str());
  return 2;
}
