/*
 * Reads or writes a file in one call, using C streams held by an owning pointer so that each early
 * return closes them. Both functions return false with a message naming the path.
 */
#include "host/lib/binary_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool readBinaryFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[65536];
  for (;;) {
    // A short count means end of file or an error. A file of exactly 65536 bytes takes a second
    // read, which returns 0.
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    data.insert(data.end(), buffer, buffer + got);
    if (got < sizeof buffer) break;
  }
  // A directory opens on Linux but fails to read; report that, not an empty file.
  if (std::ferror(file.get())) {
    error = "cannot read " + path;
    return false;
  }
  // The caller's vector is replaced only here, so a failed read leaves it untouched.
  out = std::move(data);
  return true;
}

bool writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& data, std::string& error) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  // Empty data skips the write, as its pointer may be null; the file is still created, with length
  // zero.
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file.get()) != data.size()) {
    error = "cannot write " + path;
    return false;
  }
  // Buffered bytes may reach the disk only now, so a full disk can first show here. release()
  // prevents a second close.
  if (std::fclose(file.release()) != 0) {
    error = "cannot finish writing " + path;
    return false;
  }
  return true;
}
