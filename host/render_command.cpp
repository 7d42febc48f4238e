// vsthost render: a WAV file, or the built-in plucked phrase, through a
// plug-in into a float WAV file.
#include <cmath>
#include <optional>
#include <ostream>

#include "host/commands.h"
#include "host/lib/audio_file.h"
#include "host/lib/binary_file.h"
#include "host/lib/cli_options.h"
#include "host/lib/plugin_instance.h"
#include "host/lib/render.h"
#include "host/lib/test_signal.h"

namespace {

constexpr const char* kUsage =
    "usage: vsthost render LIB [--in WAV] --out WAV [--rate R] [--block N] [--set INDEX=VALUE ...]\n"
    "                      [--preset-chunk FILE | --bank-chunk FILE] [--save-bank-chunk FILE]\n";

// An empty string means the option was not given. `rate` is optional instead, so that an explicit
// --rate can be checked against the input file while an absent one is not.
struct RenderOptions {
  std::string library;
  std::string input;
  std::string output;
  std::optional<double> rate;
  std::int32_t block = 512;
  std::vector<ParameterAssignment> assignments;
  std::string presetChunk;
  std::string bankChunk;
  std::string saveBankChunk;
};

// Fills `options` or explains in `problem` what is wrong with the arguments.
bool parseOptions(const CommandArgs& args, RenderOptions& options, std::string& problem) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is too short to be an option and is taken as the library name.
    const bool isOption = arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (!options.library.empty()) {
        problem = "more than one library given (" + options.library + ", " + arg + ")";
        return false;
      }
      options.library = arg;
      continue;
    }
    // Every option takes a value, so one lookup and one fetch serve them all. A name added here
    // needs its own branch below, since the final else stores any remaining value as the
    // --save-bank-chunk path.
    static constexpr const char* kValued[] = {"--in", "--out", "--rate", "--block", "--set",
                                              "--preset-chunk", "--bank-chunk", "--save-bank-chunk"};
    bool known = false;
    for (const char* name : kValued) known = known || arg == name;
    if (!known) {
      problem = "unknown option " + arg;
      return false;
    }
    if (i + 1 >= args.size()) {
      problem = "option " + arg + " needs a value";
      return false;
    }
    // Consumes the value too, whatever it looks like: `--out --in` names an output file "--in".
    // Repeating an option keeps the last value, except for --set, which accumulates.
    const std::string& value = args[++i];
    if (arg == "--in") {
      options.input = value;
    } else if (arg == "--out") {
      options.output = value;
    } else if (arg == "--rate") {
      options.rate = parseNumber(value);
      if (!options.rate || *options.rate < 1000.0 || *options.rate > 768000.0) {
        problem = "--rate wants a sample rate from 1000 to 768000 Hz, not '" + value + "'";
        return false;
      }
    } else if (arg == "--block") {
      const auto block = parseInt32(value);
      if (!block || *block < 1 || *block > kMaxBlockSize) {
        problem = "--block wants a whole number of frames from 1 to " + std::to_string(kMaxBlockSize) +
                  ", not '" + value + "'";
        return false;
      }
      options.block = *block;
    } else if (arg == "--set") {
      const auto assignment = parseAssignment(value);
      if (!assignment) {
        problem = "--set wants INDEX=VALUE (e.g. 3=0.5), not '" + value + "'";
        return false;
      }
      options.assignments.push_back(*assignment);
    } else if (arg == "--preset-chunk") {
      options.presetChunk = value;
    } else if (arg == "--bank-chunk") {
      options.bankChunk = value;
    } else {
      options.saveBankChunk = value;
    }
  }
  if (options.library.empty()) {
    problem = "no plug-in library given";
    return false;
  }
  if (options.output.empty()) {
    problem = "no output file given (--out WAV)";
    return false;
  }
  if (!options.presetChunk.empty() && !options.bankChunk.empty()) {
    problem = "give either --preset-chunk or --bank-chunk, not both";
    return false;
  }
  return true;
}

}  // namespace

// Argument errors return kExitUsage with the usage text, later ones kExitFailure. No failure path
// closes the plug-in by hand: returning destroys `plugin`, whose destructor suspends, closes and
// unloads it.
int runRenderCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  RenderOptions options;
  std::string problem;
  if (!parseOptions(args, options, problem)) {
    err << "vsthost render: " << problem << '\n' << kUsage;
    return kExitUsage;
  }
  auto fail = [&err](const std::string& why) {
    err << "vsthost render: " << why << '\n';
    return kExitFailure;
  };

  // Everything that can be checked without the plug-in is checked first,
  // so a bad file never leaves the plug-in half set up.
  AudioBuffer input;
  std::string error;
  if (!options.input.empty()) {
    if (!readAudioFile(options.input, input, error)) return fail(error);
    // Leaves half a hertz of slack: 44100.4 passes for a 44100 Hz file, 44101 does not. The render
    // then uses the file's own rate.
    if (options.rate && std::fabs(*options.rate - input.sampleRate) > 0.5) {
      return fail("--rate " + std::to_string(std::lround(*options.rate)) + " differs from the rate of " +
                  options.input + " (" + std::to_string(std::lround(input.sampleRate)) +
                  " Hz); the host does not resample");
    }
  } else {
    input = pluckedPhrase(options.rate.value_or(44100.0));
  }
  std::vector<std::uint8_t> chunk;
  const bool preset = !options.presetChunk.empty();
  // Parsing lets through at most one of the two paths. With neither, this refers to the empty bank
  // path, and both reading and sending a chunk are skipped.
  const std::string& chunkPath = preset ? options.presetChunk : options.bankChunk;
  if (!chunkPath.empty() && !readBinaryFile(chunkPath, chunk, error)) return fail(error);

  auto plugin = PluginInstance::load(options.library, error);
  if (!plugin) return fail(error);
  plugin->open();

  // The chunk goes in before the --set values so that those override the state it restores; in the
  // other order the chunk could overwrite them.
  if (!chunkPath.empty() && !plugin->setChunk(chunk, preset)) {
    return fail("the plug-in rejected the " + std::string(preset ? "preset" : "bank") + " chunk " + chunkPath +
                " (" + std::to_string(chunk.size()) + " bytes)");
  }
  for (const auto& [index, value] : options.assignments) {
    // setParameter returns nothing, so this test is what tells the user about an index past the
    // end: with 8 parameters, 7 is the last one accepted.
    if (index >= plugin->numParameters()) {
      return fail("parameter " + std::to_string(index) + " does not exist (the plug-in has " +
                  std::to_string(plugin->numParameters()) + ")");
    }
    plugin->setParameter(index, value);
  }

  AudioBuffer output;
  if (!renderBuffer(*plugin, input, options.block, output, error)) return fail(error);

  // Taken after the render, so the bank can reflect the loaded chunk, the --set values and
  // anything processing changed. It must come before close(), after which getChunk answers with an
  // empty vector.
  if (!options.saveBankChunk.empty()) {
    const auto bank = plugin->getChunk(false);
    if (bank.empty()) return fail("the plug-in gave no bank chunk to save");
    if (!writeBinaryFile(options.saveBankChunk, bank, error)) return fail(error);
  }
  // The rendered samples are in the host's own buffer by now, so the plug-in is no longer needed.
  // If the WAV write below fails, a bank chunk saved above stays on disk.
  plugin->close();
  if (!writeWavFloat(options.output, output, error)) return fail(error);

  out << "rendered " << output.frames() << " frames, " << output.numChannels() << " channels at "
      << std::lround(output.sampleRate) << " Hz through " << options.library << " into " << options.output
      << '\n';
  return kExitOk;
}
