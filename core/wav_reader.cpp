#include "core/wav_reader.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr int kHeaderBytes = 36;  // RIFF header and the first 16 bytes of "fmt "
constexpr int kChunkHeaderBytes = 8;
constexpr unsigned kTagPcm = 1;
constexpr unsigned kTagFloat = 3;
constexpr unsigned kTagExtensible = 0xFFFE;
// Extensible extension: cbSize (2), valid bits (2), channel mask (4), GUID (16).
constexpr long kExtensibleBytes = 24;
constexpr long kSubFormatOffset = 8;
// Bytes 2..15 of every sub-format GUID derived from a format tag.
constexpr unsigned char kSubFormatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr double kScale8 = 0.0078125;                 // 2^-7
constexpr double kScale16 = 3.0517578125e-05;         // 2^-15
constexpr double kScale24 = 1.1920928955078125e-07;   // 2^-23
constexpr double kScale32 = 4.656612873077392578125e-10;  // 2^-31

unsigned u16(const unsigned char* p) { return p[0] | (unsigned(p[1]) << 8); }
std::uint32_t u32(const unsigned char* p) {
  return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

bool isPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

bool readAt(std::FILE* f, long offset, unsigned char* dst, std::size_t count) {
  return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(dst, 1, count, f) == count;
}

// A chunk header at offset that could be real: a printable id and a size
// that fits the file ("data" may claim more; what arrives is taken).
bool plausibleChunkAt(std::FILE* f, long offset, long fileSize) {
  if (offset < 0 || fileSize - offset < kChunkHeaderBytes) return false;
  unsigned char h[kChunkHeaderBytes];
  if (!readAt(f, offset, h, sizeof h)) return false;
  for (int i = 0; i < 4; ++i) {
    if (!isPrintable(h[i])) return false;
  }
  if (std::memcmp(h, "data", 4) == 0) return true;
  return u32(h + 4) <= std::uint64_t(fileSize - offset - kChunkHeaderBytes);
}

// Where the chunk after one ending at end starts. A conforming writer adds
// a pad byte after an odd-sized chunk, some writers leave it out. No chunk
// id starts with an unprintable byte (the pad is normally 0); a printable
// one is taken as the next id when a plausible header stands there.
long nextChunkOffset(std::FILE* f, long end, bool oddSize, long fileSize) {
  if (!oddSize || end >= fileSize) return end;
  unsigned char first = 0;
  if (!readAt(f, end, &first, 1)) return end;
  if (!isPrintable(first)) return end + 1;
  return plausibleChunkAt(f, end, fileSize) ? end : end + 1;
}

double decode(int bits, bool float32, const unsigned char* b) {
  switch (bits) {
    case 8:
      return (int(b[0]) - 128) * kScale8;
    case 16:
      return std::int16_t(u16(b)) * kScale16;
    case 24: {
      std::int32_t v = b[0] | (std::int32_t(b[1]) << 8) | (std::int32_t(b[2]) << 16);
      if (v & 0x800000) v -= 0x1000000;
      return v * kScale24;
    }
    default: {
      if (!float32) return std::int32_t(u32(b)) * kScale32;
      const float v = std::bit_cast<float>(u32(b));
      return std::isfinite(v) ? v : 0.0;
    }
  }
}

}  // namespace

WavSampleStream::WavSampleStream(const char* path, int* ok) {
  const bool opened = path != nullptr && open(path);
  if (!opened) {
    file_.reset();
    sampleCount_ = remaining_ = 0;
  }
  if (ok != nullptr) *ok = opened ? 1 : 0;
}

bool WavSampleStream::open(const char* path) {
  file_.reset(std::fopen(path, "rb"));
  std::FILE* f = file_.get();
  if (f == nullptr) return false;
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const long fileSize = std::ftell(f);
  if (fileSize < kHeaderBytes) return false;

  unsigned char h[kHeaderBytes];
  if (!readAt(f, 0, h, sizeof h)) return false;
  if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0 ||
      std::memcmp(h + 12, "fmt", 3) != 0) {
    return false;
  }
  const std::uint32_t fmtSize = u32(h + 16);
  const unsigned tag = u16(h + 20);
  const int channels = int(u16(h + 22));
  const std::uint32_t rate = u32(h + 24);
  const int bits = int(u16(h + 34));
  // The fields above must lie inside the chunk, and the chunk in the file.
  if (fmtSize < 16 || fmtSize > std::uint64_t(fileSize - 20)) return false;
  if (channels == 0) return false;  // frames could not be counted

  bool float32 = false;
  switch (bits) {
    case 8:
    case 16:
    case 24:
      break;
    case 32: {
      unsigned kind = tag;
      if (tag == kTagExtensible) {
        // Many tools write impulses this way; the sub-format decides.
        kind = 0;
        unsigned char ext[kExtensibleBytes];
        if (fmtSize - 16 >= std::uint32_t(kExtensibleBytes) &&
            readAt(f, kHeaderBytes, ext, sizeof ext) &&
            std::memcmp(ext + kSubFormatOffset + 2, kSubFormatGuidTail,
                        sizeof kSubFormatGuidTail) == 0) {
          kind = u16(ext + kSubFormatOffset);
        }
      }
      if (kind == kTagFloat) {
        float32 = true;
      } else if (kind != kTagPcm) {
        return false;
      }
      break;
    }
    default:
      return false;
  }

  // Walk the chunks after "fmt " up to "data".
  const long fmtEnd = 20 + long(fmtSize);
  long offset = nextChunkOffset(f, fmtEnd, (fmtSize & 1) != 0, fileSize);
  std::uint32_t dataSize = 0;
  for (;;) {
    if (fileSize - offset < kChunkHeaderBytes) return false;  // no "data" chunk
    unsigned char ch[kChunkHeaderBytes];
    if (!readAt(f, offset, ch, sizeof ch)) return false;
    const std::uint32_t size = u32(ch + 4);
    offset += kChunkHeaderBytes;
    if (std::memcmp(ch, "data", 4) == 0) {
      dataSize = size;
      break;
    }
    if (size > std::uint64_t(fileSize - offset)) return false;  // runs past the end
    offset = nextChunkOffset(f, offset + long(size), (size & 1) != 0, fileSize);
  }

  // A "data" size beyond the end of the file (a writer that stopped early
  // or never patched the size) keeps the whole samples that are there.
  const int bytesPerSample = bits / 8;
  const std::uint64_t available = std::uint64_t(fileSize - offset);
  std::uint64_t count = (dataSize < available ? dataSize : available) / bytesPerSample;
  if (count > std::uint64_t(INT_MAX)) count = INT_MAX;
  if (std::fseek(f, offset, SEEK_SET) != 0) return false;

  sampleCount_ = remaining_ = int(count);
  sampleRate_ = double(rate);
  bitsPerSample_ = bits;
  channels_ = channels;
  float32_ = float32;
  return true;
}

int WavSampleStream::read(double* dst, int count) {
  std::FILE* f = file_.get();
  if (f == nullptr || count <= 0) return 0;
  const int bytesPerSample = bitsPerSample_ / 8;
  const int perRead = kBufferBytes / bytesPerSample;
  int done = 0;
  while (done < count && remaining_ > 0) {
    int want = count - done;
    if (want > perRead) want = perRead;
    if (want > remaining_) want = remaining_;
    const int got = int(std::fread(buffer_, std::size_t(bytesPerSample), std::size_t(want), f));
    for (int i = 0; i < got; ++i) {
      dst[done + i] = decode(bitsPerSample_, float32_, buffer_ + i * bytesPerSample);
    }
    done += got;
    remaining_ -= got;
    // A file that shrinks while read ends with what arrived.
    if (got < want) remaining_ = 0;
  }
  if (remaining_ == 0) file_.reset();
  return done;
}

WavReader::WavReader(const char* path, int* ok) {
  const bool loaded = path != nullptr && load(path);
  if (!loaded) {
    samples_.reset();
    sampleCount_ = 0;
  }
  readPosition_ = 0;
  if (ok != nullptr) *ok = loaded ? 1 : 0;
}

double WavReader::readSample() {
  if (readPosition_ >= sampleCount_) return 0.0;
  return samples_[readPosition_++];
}

bool WavReader::load(const char* path) {
  int ok = 0;
  WavSampleStream stream(path, &ok);
  if (ok == 0) return false;
  const int count = stream.getSampleCount();
  std::unique_ptr<double[]> samples;
  if (count > 0) {
    samples.reset(new (std::nothrow) double[std::size_t(count)]);
    if (!samples) return false;
  }
  const int done = stream.read(samples.get(), count);

  samples_ = std::move(samples);
  sampleCount_ = done;
  sampleRate_ = stream.getSampleRate();
  bitsPerSample_ = stream.getBitsPerSample();
  channels_ = stream.getNumChannels();
  return true;
}
