/*
 * Runs a complete buffer through a plug-in in blocks of at most `blockSize` frames. The checks on
 * the arguments and the descriptor come before the plug-in's state is touched. Each block is then
 * copied into private channel storage, processed there and copied into a local result. `output` is
 * assigned only after the last block, so a failed render leaves it as it was.
 */
#include "host/lib/render.h"

#include <algorithm>
#include <vector>

bool renderBuffer(PluginInstance& plugin, const AudioBuffer& input, std::int32_t blockSize, AudioBuffer& output,
                  std::string& error) {
  if (blockSize < 1 || blockSize > kMaxBlockSize) {
    error = "block size " + std::to_string(blockSize) + " is outside 1.." + std::to_string(kMaxBlockSize);
    return false;
  }
  // Has to precede the descriptor queries: a closed plug-in answers those with empty values, and
  // the flag test would then report the wrong reason.
  if (plugin.isClosed()) {
    error = "the plug-in is closed";
    return false;
  }
  if (!(plugin.flags() & effFlagsCanReplacing)) {
    error = "the plug-in cannot process replacing (flag CanReplacing not set)";
    return false;
  }
  const std::int32_t numIn = plugin.numInputs();
  const std::int32_t numOut = plugin.numOutputs();
  // Negative counts must stop here, because the casts to size_t below would turn them into huge
  // sizes.
  if (numIn < 0 || numOut < 1 || numIn > 64 || numOut > 64) {
    error = "the plug-in reports " + std::to_string(numIn) + " inputs and " + std::to_string(numOut) +
            " outputs, which this host does not handle";
    return false;
  }

  const std::size_t frames = input.frames();
  const auto block = static_cast<std::size_t>(blockSize);
  // Blocks are copied so that each channel pointer can be offset freely and
  // a plug-in that writes into its inputs cannot change the caller's audio.
  std::vector<std::vector<float>> inBlocks(static_cast<std::size_t>(numIn), std::vector<float>(block, 0.0f));
  std::vector<std::vector<float>> outBlocks(static_cast<std::size_t>(numOut), std::vector<float>(block, 0.0f));
  std::vector<float*> inPointers;
  std::vector<float*> outPointers;
  for (auto& b : inBlocks) inPointers.push_back(b.data());
  for (auto& b : outBlocks) outPointers.push_back(b.data());
  // Some plug-ins read inputs[0] even when they report none.
  std::vector<float> silence(block, 0.0f);
  if (inPointers.empty()) inPointers.push_back(silence.data());

  auto sourceOf = [&](std::size_t pluginInput) -> const std::vector<float>* {
    if (pluginInput < input.numChannels()) return &input.channels[pluginInput];
    if (input.numChannels() == 1) return &input.channels[0];
    return nullptr;
  };

  // Rate and block size may change only while suspended, and the caller may hand over a resumed
  // plug-in.
  plugin.suspend();
  plugin.setSampleRate(static_cast<float>(input.sampleRate));
  plugin.setBlockSize(blockSize);
  plugin.resume();

  AudioBuffer result(static_cast<std::size_t>(numOut), frames, input.sampleRate);
  for (std::size_t start = 0; start < frames; start += block) {
    // 1000 frames in blocks of 512 give counts of 512 and 488. With no frames the loop is skipped
    // and the render succeeds with an empty result.
    const std::size_t count = std::min(block, frames - start);
    for (std::size_t c = 0; c < inBlocks.size(); ++c) {
      const auto* source = sourceOf(c);
      for (std::size_t f = 0; f < count; ++f) inBlocks[c][f] = source ? (*source)[start + f] : 0.0f;
    }
    // Cleared for each block so that a channel the plug-in leaves unwritten comes out silent
    // instead of repeating the previous block.
    for (auto& b : outBlocks) std::fill(b.begin(), b.end(), 0.0f);
    if (!plugin.process(inPointers.data(), outPointers.data(), static_cast<std::int32_t>(count))) {
      plugin.suspend();
      error = "the plug-in refused to process";
      return false;
    }
    for (std::size_t c = 0; c < outBlocks.size(); ++c)
      std::copy_n(outBlocks[c].begin(), count, result.channels[c].begin() + static_cast<std::ptrdiff_t>(start));
  }
  plugin.suspend();
  output = std::move(result);
  return true;
}
