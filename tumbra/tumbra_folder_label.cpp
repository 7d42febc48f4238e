/*
 * Builds a short label for a folder path in the caller's buffer, dropping leading components until
 * the rest fits, or cutting inside a name when no separator helps.
 */
#include "tumbra/tumbra_folder_label.h"

#include <cstring>
#include <string>

#include "core/bounded_text.h"

void shortenFolderForLabel(const char* folder, std::size_t folderSize, char separator, char* out,
                           std::size_t outSize) {
  if (!out || outSize == 0) return;
  out[0] = 0;
  if (!folder) return;
  const std::size_t length = boundedLength(folder, folderSize);
  const char* end = folder + length;
  std::string text;
  const char* at = static_cast<const char*>(std::memchr(folder, separator, length));
  // Tails shrink as the search moves right, so the first that fits is the longest; running out of
  // separators leaves at null and selects the fallback.
  while (at && static_cast<std::size_t>(end - (at + 1)) > kFolderLabelTail)
    at = static_cast<const char*>(std::memchr(at + 1, separator, static_cast<std::size_t>(end - (at + 1))));
  if (at) {
    text = "...";
    text.push_back(separator);
    text.append(at + 1, end);
  } else if (length <= kFolderLabelTail) {
    text.assign(folder, end);
  } else {
    text = "...";
    text.append(end - kFolderLabelTail, end);
  }
  copyBounded(out, outSize, text.c_str(), text.size());
}
