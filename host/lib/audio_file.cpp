/*
 * Moves audio between planar buffers in memory and the interleaved frames libsndfile works with,
 * in blocks of kChunkFrames so the scratch copy stays the same size for any file length. Reading
 * builds a local buffer and hands it over only when the whole file was read without error. Writing
 * checks the buffer's shape and rate before it opens, and so truncates, the target. Both report
 * failure through a message that names the path.
 */
#include "host/lib/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// unique_ptr calls this only for a non-null handle, so a failed open closes nothing.
struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// Frames moved per libsndfile call: bounded memory for the interleaved copy.
constexpr sf_count_t kChunkFrames = 4096;

}  // namespace

bool readAudioFile(const std::string& path, AudioBuffer& out, std::string& error) {
  // libsndfile wants the format field zero when opening for reading; the braces clear the whole
  // struct.
  SF_INFO info{};
  SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    // With no handle from the failed open, the null argument asks for the library's last open
    // error.
    error = "cannot read audio file " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = "audio file " + path + " has no channels or no sample rate";
    return false;
  }
  const auto channels = static_cast<std::size_t>(info.channels);
  // Channels start with no frames and grow by what is actually read, so the header's frame count
  // never decides the length.
  AudioBuffer audio(channels, 0, info.samplerate);
  // Only a reservation to avoid regrowth; a negative count is taken as zero.
  for (auto& channel : audio.channels) channel.reserve(static_cast<std::size_t>(std::max<sf_count_t>(info.frames, 0)));
  std::vector<float> interleaved(static_cast<std::size_t>(kChunkFrames) * channels);
  for (;;) {
    const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), kChunkFrames);
    if (got <= 0) break;
    // Frame f of channel c sits at f * channels + c: in stereo, frame 3 of channel 1 is sample 7.
    for (sf_count_t f = 0; f < got; ++f)
      for (std::size_t c = 0; c < channels; ++c)
        audio.channels[c].push_back(interleaved[static_cast<std::size_t>(f) * channels + c]);
  }
  // The loop ends the same way at end of file and on a read error, so the handle is asked which it
  // was.
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
    error = "error while reading audio file " + path + ": " + sf_strerror(file.get());
    return false;
  }
  out = std::move(audio);
  return true;
}

bool writeWavFloat(const std::string& path, const AudioBuffer& audio, std::string& error) {
  const std::size_t channels = audio.numChannels();
  if (channels == 0) {
    error = "nothing to write to " + path + ": no channels";
    return false;
  }
  const std::size_t frames = audio.frames();
  // The write loop indexes every channel up to the first one's length, so a shorter channel would
  // be read past its end.
  for (const auto& channel : audio.channels) {
    if (channel.size() != frames) {
      error = "cannot write " + path + ": channels differ in length";
      return false;
    }
  }
  // Phrased as a negated range so that NaN is refused too; the upper limit also keeps the rounded
  // rate within an int.
  if (!(audio.sampleRate >= 1.0 && audio.sampleRate <= 1.0e7)) {
    error = "cannot write " + path + ": sample rate out of range";
    return false;
  }
  SF_INFO info{};
  info.channels = static_cast<int>(channels);
  info.samplerate = static_cast<int>(std::lround(audio.sampleRate));
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SndfilePtr file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file) {
    error = "cannot write audio file " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::vector<float> interleaved(static_cast<std::size_t>(kChunkFrames) * channels);
  // 10000 frames go out as 4096, 4096 and 1808. With no frames the loop is skipped and a file
  // without samples is written.
  for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(kChunkFrames)) {
    const std::size_t count = std::min(frames - start, static_cast<std::size_t>(kChunkFrames));
    for (std::size_t f = 0; f < count; ++f)
      for (std::size_t c = 0; c < channels; ++c) interleaved[f * channels + c] = audio.channels[c][start + f];
    if (sf_writef_float(file.get(), interleaved.data(), static_cast<sf_count_t>(count)) !=
        static_cast<sf_count_t>(count)) {
      error = "error while writing audio file " + path + ": " + sf_strerror(file.get());
      return false;
    }
  }
  // Closing writes the header sizes; a failure there is a failed write too.
  if (sf_close(file.release()) != 0) {
    // release() above gave up ownership, so the deleter does not close the handle a second time.
    error = "error while finishing audio file " + path;
    return false;
  }
  return true;
}
