// The text a slot's path label shows for a folder: three dots, a separator
// and the longest tail of the folder that follows a separator and has at
// most 47 characters ("/home/me/cabs/" gives ".../home/me/cabs/" or, when
// that is too long, ".../me/cabs/" and so on). A folder that ends with the
// separator always has such a tail, at worst the empty one after its last
// separator.
//
// Fallback, for a folder without a separator or whose last component alone
// is longer than 47 characters: the folder itself when it has at most 47
// characters, else three dots and its last 47 characters. Only the
// folder's own characters (up to its terminator or folderSize) are read.
#pragma once

#include <cstddef>

inline constexpr std::size_t kFolderLabelTail = 47;

// Writes at most outSize - 1 characters and a terminator into out.
void shortenFolderForLabel(const char* folder, std::size_t folderSize, char separator, char* out,
                           std::size_t outSize);
