// Test-only helpers: a scratch folder for generated WAV fixtures, a
// libsndfile writer and reader, and a byte-level RIFF builder for files
// that no conforming writer produces.
#pragma once

#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace testwav {

// A folder of its own per test binary run, removed with the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag) {
    path_ = std::filesystem::temp_directory_path() /
            ("varnek_" + tag + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes interleaved samples with libsndfile; strings make it add a LIST
// chunk before "data". Returns false if libsndfile refuses.
inline bool writeWithSndfile(const std::string& path, int majorFormat, int subtype, int rate,
                             int channels, const std::vector<double>& interleaved,
                             bool withStrings = true) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = majorFormat | subtype;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  if (withStrings) {
    sf_set_string(f, SF_STR_TITLE, "fixture");
    sf_set_string(f, SF_STR_SOFTWARE, "core tests");
  }
  const sf_count_t frames = sf_count_t(interleaved.size()) / channels;
  const bool ok = sf_writef_double(f, interleaved.data(), frames) == frames;
  sf_close(f);
  return ok;
}

struct SndfileContent {
  bool ok = false;
  int rate = 0;
  int channels = 0;
  std::vector<double> samples;  // interleaved, normalised to -1..1
};

inline SndfileContent readWithSndfile(const std::string& path) {
  SndfileContent c;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return c;
  c.rate = info.samplerate;
  c.channels = info.channels;
  c.samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
  c.ok = sf_readf_double(f, c.samples.data(), info.frames) == info.frames;
  sf_close(f);
  return c;
}

inline void put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void put32(std::vector<unsigned char>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
inline void putId(std::vector<unsigned char>& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A RIFF/WAVE image assembled chunk by chunk.
struct RiffBuilder {
  std::vector<unsigned char> bytes;

  RiffBuilder() {
    putId(bytes, "RIFF");
    put32(bytes, 0);  // patched by finish()
    putId(bytes, "WAVE");
  }
  // The format chunk: 16 bytes plus extra (the extension, as given).
  RiffBuilder& fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
                   const std::vector<unsigned char>& extra = {}) {
    putId(bytes, "fmt ");
    put32(bytes, 16 + std::uint32_t(extra.size()));
    put16(bytes, tag);
    put16(bytes, channels);
    put32(bytes, rate);
    put32(bytes, rate * channels * (bits / 8));
    put16(bytes, channels * (bits / 8));
    put16(bytes, bits);
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return *this;
  }
  // Any chunk; statedSize defaults to the body length. pad adds the pad
  // byte that a conforming writer puts after an odd-sized body.
  RiffBuilder& chunk(const char* id, const std::vector<unsigned char>& body, bool pad = false,
                     std::int64_t statedSize = -1) {
    putId(bytes, id);
    put32(bytes, statedSize < 0 ? std::uint32_t(body.size()) : std::uint32_t(statedSize));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (pad) bytes.push_back(0);
    return *this;
  }
  std::vector<unsigned char> finish() {
    const std::uint32_t riff = std::uint32_t(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = (riff >> (8 * i)) & 0xFF;
    return bytes;
  }
};

// The extension of an extensible format chunk (22 bytes after cbSize).
inline std::vector<unsigned char> extensibleExtension(unsigned validBits, unsigned subFormatTag) {
  std::vector<unsigned char> e;
  put16(e, 22);
  put16(e, validBits);
  put32(e, 0x4);  // front centre
  put16(e, subFormatTag);
  const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  e.insert(e.end(), tail, tail + 14);
  return e;
}

inline bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace testwav
