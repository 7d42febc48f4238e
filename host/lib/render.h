// Offline rendering of a whole buffer through a plug-in, block by block.
#pragma once

#include <cstdint>
#include <string>

#include "host/lib/audio_buffer.h"
#include "host/lib/plugin_instance.h"

inline constexpr std::int32_t kMaxBlockSize = 1 << 16;

// Suspends the plug-in, tells it the input's rate and `blockSize`, resumes,
// processes `input` in blocks of `blockSize` frames (the last one shorter),
// and suspends again. The output has the plug-in's output count of
// channels and the input's length and rate; the plug-in's latency is not
// compensated. Plug-in input i takes input channel i; a mono input feeds
// every plug-in input, missing channels are otherwise silent.
// False with `error` set when the plug-in cannot process or the block size
// is outside 1..kMaxBlockSize. Control thread: this is the audio thread
// for the duration of the call.
bool renderBuffer(PluginInstance& plugin, const AudioBuffer& input, std::int32_t blockSize, AudioBuffer& output,
                  std::string& error);
