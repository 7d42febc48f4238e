/*
 * Serves a directory search from a snapshot. FindFirstFileA reads the folder, keeps the matching
 * names with attributes and size, sorts them and returns the heap-allocated Search as the handle.
 * FindNextFileA steps through that list by its index without touching the disk, and FindClose
 * frees it, so each handle obtained needs one FindClose and is dead afterwards.
 */
#include "platform/win32/find_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Match {
  std::string name;
  DWORD attributes;
  std::uint64_t size;
};

// What a handle points at: the matches, read at once, and the next one.
struct Search {
  std::vector<Match> matches;
  std::size_t next = 0;
};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Iterative glob with one backtrack point: linear in practice, no recursion
// on long names.
bool globMatch(const char* p, const char* s) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '?' || (*p && *p != '*' && lower(*p) == lower(*s))) {
      ++p;
      ++s;
    } else if (*p == '*') {
      star = p++;
      resume = s;
    } else if (star) {
      // Mismatch after a star: let the star take one more character and retry. With "*.wav" on
      // "a.b.wav" the first dot fails at 'b', and the retries reach the second dot. Only the
      // latest star needs to be remembered, as an earlier one taking more could not help.
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

bool caseInsensitiveLess(const Match& a, const Match& b) {
  const std::size_t n = std::min(a.name.size(), b.name.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = lower(a.name[i]);
    const char y = lower(b.name[i]);
    // Compared as unsigned, so bytes above 0x7f sort after ASCII even where char is signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

void fill(const Match& m, WIN32_FIND_DATAA* data) {
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = m.attributes;
  // A 5 GiB file, 0x140000000 bytes, gives 1 here and 0x40000000 below.
  data->nFileSizeHigh = static_cast<DWORD>(m.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(m.size & 0xffffffffu);
  // Fits because FindFirstFileA skips names of MAX_PATH characters or more; with the terminator at
  // most 260 bytes are copied.
  std::memcpy(data->cFileName, m.name.c_str(), m.name.size() + 1);
}

}  // namespace

namespace win32_stub {

bool matchesFilePattern(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  // As a plain glob this would demand a dot and miss "README".
  if (std::strcmp(pattern, "*.*") == 0) return true;
  return globMatch(pattern, name);
}

}  // namespace win32_stub

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) return INVALID_HANDLE_VALUE;
  const char* slash = std::strrchr(pattern, '/');
  const std::string folder = slash ? std::string(pattern, static_cast<std::size_t>(slash - pattern) + 1) : "./";
  const char* filePattern = slash ? slash + 1 : pattern;
  if (*filePattern == 0) return INVALID_HANDLE_VALUE;

  DIR* dir = opendir(folder.c_str());
  if (!dir) return INVALID_HANDLE_VALUE;
  auto* search = new Search;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const std::size_t length = std::strlen(name);
    if (length >= static_cast<std::size_t>(MAX_PATH)) continue;
    if (!win32_stub::matchesFilePattern(filePattern, name)) continue;
    struct stat st {};
    // A link that leads nowhere is still listed, as a plain file.
    const bool known = stat((folder + name).c_str(), &st) == 0;
    // stat follows links, so a link to a folder counts as a folder.
    const bool isDir = known && S_ISDIR(st.st_mode);
    search->matches.push_back({name, isDir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE,
                               known && !isDir ? static_cast<std::uint64_t>(st.st_size) : 0});
  }
  closedir(dir);
  if (search->matches.empty()) {
    // The caller gets no handle to close, so the list is freed here.
    delete search;
    return INVALID_HANDLE_VALUE;
  }
  std::sort(search->matches.begin(), search->matches.end(), caseInsensitiveLess);
  fill(search->matches[search->next++], data);
  return search;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  if (!handle || handle == INVALID_HANDLE_VALUE || !data) return 0;
  auto* search = static_cast<Search*>(handle);
  if (search->next >= search->matches.size()) return 0;
  fill(search->matches[search->next++], data);
  return 1;
}

BOOL FindClose(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return 0;
  delete static_cast<Search*>(handle);
  return 1;
}
