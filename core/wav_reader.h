// Reads RIFF/WAVE files as samples of double precision, with their sample
// rate, bits per sample and channel count. Reads only; never writes.
//
// Accepted: integer PCM of 8 (unsigned), 16, 24 and 32 bits, scaled so that
// full scale is -1 to just below +1, and 32-bit IEEE float as stored (but
// see below for non-finite values). The
// format tag matters only for 32 bits: 1 = integer, 3 = float, and the
// extensible tag is decoded by the sub-format in the format chunk's
// extension; any other 32-bit format fails the read.
//
// Every length from the file is checked against what the file holds: chunks
// whose stated size runs past the end fail the search, and a "data" chunk
// that claims more bytes than the file holds yields the whole samples that
// are there. An odd-sized chunk is normally followed by a pad byte; both
// padded files and files whose writer left the pad out are walked.
//
// Non-finite float samples (NaN, infinities) are taken as 0: an impulse
// holding one would otherwise turn every output sample into NaN.
//
// WavSampleStream decodes the "data" chunk piece by piece, for callers that
// keep only part of a file: its memory does not grow with the file.
// WavReader reads the whole chunk into memory through it.
//
// Failures are reported through the ok flag only; nothing throws. Runs on
// the caller's thread; reads files, so not for the audio path.
#pragma once

#include <cstdio>
#include <memory>

class WavSampleStream {
 public:
  // Opens path and finds its "data" chunk. *ok becomes non-zero on success
  // and 0 on failure; callers set it before the call. A failed open yields
  // no samples.
  WavSampleStream(const char* path, int* ok);
  WavSampleStream(const WavSampleStream&) = delete;
  WavSampleStream& operator=(const WavSampleStream&) = delete;

  // Decodes up to count further samples (interleaved frames, file order)
  // into dst and returns how many arrived: fewer at the end of the data, 0
  // after it or after a failed open.
  int read(double* dst, int count);

  double getSampleRate() const { return sampleRate_; }
  int getBitsPerSample() const { return bitsPerSample_; }
  int getNumChannels() const { return channels_; }
  // Samples of the data chunk as far as the file holds them (all channels).
  int getSampleCount() const { return sampleCount_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  static constexpr int kBufferBytes = 4096 * 3;  // whole samples of every width

  bool open(const char* path);

  std::unique_ptr<std::FILE, FileCloser> file_;
  double sampleRate_ = 0.0;
  int bitsPerSample_ = 0;
  int channels_ = 0;
  int sampleCount_ = 0;
  int remaining_ = 0;    // samples not yet decoded
  bool float32_ = false;  // 32 bits: IEEE float rather than integer
  unsigned char buffer_[kBufferBytes];
};

class WavReader {
 public:
  // Reads path. *ok becomes non-zero on success and 0 on failure; callers
  // set it before the call. A failed read leaves no samples.
  WavReader(const char* path, int* ok);
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  // The sample at the read position, which then advances. Past the last
  // sample (or after a failed read) returns 0 and does not advance.
  double readSample();

  double getSampleRate() const { return sampleRate_; }
  int getBitsPerSample() const { return bitsPerSample_; }
  int getNumChannels() const { return channels_; }
  // All channels together: interleaved frames.
  int getSampleCount() const { return sampleCount_; }
  const double* samples() const { return samples_.get(); }

 private:
  bool load(const char* path);

  double sampleRate_ = 0.0;
  int bitsPerSample_ = 0;
  int channels_ = 0;
  std::unique_ptr<double[]> samples_;
  int readPosition_ = 0;
  int sampleCount_ = 0;
};
