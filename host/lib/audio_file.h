// WAV files through libsndfile. The plug-ins carry their own WAV reader; the
// host deliberately does not share it, so tests that compare through files
// do not use the code under test to check itself.
#pragma once

#include <string>

#include "host/lib/audio_buffer.h"

// Reads any format libsndfile knows (integer PCM is scaled to -1..1).
// False with `error` set when the file is missing, unreadable or empty of
// channels. Any thread.
bool readAudioFile(const std::string& path, AudioBuffer& out, std::string& error);

// Writes a 32-bit float WAV file with the buffer's channels and rate. False
// with `error` set on failure (bad path, no channels, ragged channels).
bool writeWavFloat(const std::string& path, const AudioBuffer& audio, std::string& error);
