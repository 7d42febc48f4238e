// A file's bytes through the WAV reader and the impulse preparation, with
// the constants of both plug-ins that load files. Besides the sanitizers'
// findings, it stops on what a cabinet must never receive: a sample the
// reader hands on that is not finite, or a prepared transform that is not
// finite or whose strongest bin exceeds 1.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/impulse_preparation.h"
#include "core/wav_reader.h"

namespace {

// The reader opens a path: the bytes live in an anonymous in-memory file
// that every input overwrites.
struct MemoryFile {
  int fd = memfd_create("wav_fuzz", 0);
  std::string path = "/proc/self/fd/" + std::to_string(fd);

  bool write(const std::uint8_t* data, std::size_t size) {
    if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return false;
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
};

[[noreturn]] void finding(const char* what, double value) {
  std::fprintf(stderr, "finding: %s (%g)\n", what, value);
  std::abort();
}

struct Loader {
  explicit Loader(int n)
      : size(n), time(n), raw(n), normalized(n), mags(n), ratios(n),
        ws{time.data(), raw.data(), normalized.data(), mags.data(), ratios.data(), &fft2048, &fft4096} {}
  int size;
  std::vector<double> time, raw, normalized, mags, ratios;
  RealFft2048 fft2048;
  RealFft4096 fft4096;
  ImpulseWorkspace ws;
};

void checkTransform(const Loader& loader) {
  const int h = loader.size / 2;
  double peak = std::fabs(loader.normalized[0]);
  for (int k = 1; k <= h; ++k) {
    const double im = k < h ? loader.normalized[static_cast<std::size_t>(h + k)] : 0.0;
    const double re = loader.normalized[static_cast<std::size_t>(k)];
    if (!std::isfinite(re) || !std::isfinite(im)) finding("non-finite prepared transform", re + im);
    peak = std::max(peak, std::sqrt(re * re + im * im));
  }
  // The division by (peak + guard) leaves the strongest bin at 1 up to rounding.
  if (peak > 1.0 + 1e-9) finding("prepared transform above 1", peak);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  static Loader small(2048), large(4096);
  if (!file.write(data, size)) return 0;

  int ok = 0;
  {
    WavReader reader(file.path.c_str(), &ok);
    for (int i = 0; ok && i < reader.getSampleCount(); ++i) {
      const double x = reader.readSample();
      if (!std::isfinite(x)) finding("non-finite sample from the reader", x);
    }
  }
  // At a common rate and at one that makes a 44.1 kHz file resample, as
  // Tumbra and as Gorvane prepare (Gorvane looks for the start only within
  // the first half transform of frames).
  prepareImpulse(small.ws, file.path.c_str(), 44100.0f, 2048, kTumbraTrimThreshold, 1024, kTumbraNormalizeGuard);
  checkTransform(small);
  prepareImpulse(large.ws, file.path.c_str(), 96000.0f, 4096, kGorvaneTrimThreshold, 2048, kGorvaneNormalizeGuard,
                 2048);
  checkTransform(large);
  return 0;
}
