// vsthost editor: opens a plug-in's editor offscreen and writes what it
// shows as a PNG, or (--window) in a top-level X11 window for a person or a
// test to use. In window mode the host prints "window 0x<id>" once the
// editor is open and "automate INDEX VALUE" for every automation call, and
// stops when the window is closed or a "quit" line arrives on its input;
// --png then saves what the editor showed last.
#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "host/commands.h"
#include "host/lib/binary_file.h"
#include "host/lib/cli_options.h"
#include "host/lib/editor_session.h"
#include "platform/gui/host_support/command_input.h"
#include "platform/gui/host_support/host_window.h"
#include "platform/gui/host_support/png_file.h"

namespace {

constexpr const char* kUsage =
    "usage: vsthost editor LIB --png FILE [--set INDEX=VALUE ...] [--preset-chunk FILE | --bank-chunk FILE]\n"
    "                      [--window]\n";
// How often the editor is idled in window mode (hosts idle at 20 to 60 Hz).
constexpr auto kIdlePeriod = std::chrono::milliseconds(15);

struct EditorOptions {
  std::string library;
  std::string png;
  std::vector<ParameterAssignment> assignments;
  std::string presetChunk;
  std::string bankChunk;
  bool window = false;
};

bool parseOptions(const CommandArgs& args, EditorOptions& options, std::string& problem) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--window") {
      options.window = true;
      continue;
    }
    if (arg == "--png" || arg == "--set" || arg == "--preset-chunk" || arg == "--bank-chunk") {
      if (i + 1 >= args.size()) {
        problem = "option " + arg + " needs a value";
        return false;
      }
      const std::string& value = args[++i];
      if (arg == "--png") {
        options.png = value;
      } else if (arg == "--preset-chunk") {
        options.presetChunk = value;
      } else if (arg == "--bank-chunk") {
        options.bankChunk = value;
      } else {
        auto a = parseAssignment(value);
        if (!a) {
          problem = "--set wants INDEX=VALUE (e.g. 3=0.5), not '" + value + "'";
          return false;
        }
        options.assignments.push_back(*a);
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      problem = "unknown option " + arg;
      return false;
    }
    if (!options.library.empty()) {
      problem = "more than one library given (" + options.library + ", " + arg + ")";
      return false;
    }
    options.library = arg;
  }
  if (options.library.empty()) problem = "no library given";
  else if (options.png.empty() && !options.window) problem = "--png FILE or --window is needed";
  else if (!options.presetChunk.empty() && !options.bankChunk.empty())
    problem = "give either --preset-chunk or --bank-chunk, not both";
  return problem.empty();
}

bool savePng(EditorSession& session, const std::string& path, std::ostream& err) {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  if (!session.snapshot(width, height, pixels)) {
    err << "vsthost editor: the plug-in's editor gives no picture (not an editor of this family?)\n";
    return false;
  }
  std::string error;
  if (!writePngFile(path, width, height, pixels.data(), error)) {
    err << "vsthost editor: " << error << '\n';
    return false;
  }
  return true;
}

int runWindow(EditorSession& session, const EditorOptions& options, int width, int height, std::ostream& out,
              std::ostream& err) {
  std::string error;
  auto window = HostWindow::open(width, height, "vsthost editor - " + session.effectName(), error);
  if (!window) {
    err << "vsthost editor: " << error << '\n';
    return kExitFailure;
  }
  if (!session.openEditor(window->parentHandle())) {
    err << "vsthost editor: the plug-in did not open its editor\n";
    return kExitFailure;
  }
  session.idle();
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window->windowId());
  out << "window " << id << std::endl;
  std::size_t reported = 0;
  bool quit = false;
  while (!quit && window->pump()) {
    session.idle();
    auto events = session.automation();
    for (; reported < events.size(); ++reported)
      out << "automate " << events[reported].index << ' ' << events[reported].value << '\n';
    out.flush();
    std::string line;
    while (readCommandLine(line))
      if (line == "quit") quit = true;
    std::this_thread::sleep_for(kIdlePeriod);
  }
  int result = kExitOk;
  if (!options.png.empty() && !savePng(session, options.png, err)) result = kExitFailure;
  session.closeEditor();
  return result;
}

}  // namespace

int runEditorCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  EditorOptions options;
  std::string problem;
  if (!parseOptions(args, options, problem)) {
    err << "vsthost editor: " << problem << '\n' << kUsage;
    return kExitUsage;
  }
  std::string error;
  // The chunk is read before the plug-in is loaded, so a bad file never
  // leaves it half set up.
  std::vector<std::uint8_t> chunk;
  const bool preset = !options.presetChunk.empty();
  const std::string& chunkPath = preset ? options.presetChunk : options.bankChunk;
  if (!chunkPath.empty() && !readBinaryFile(chunkPath, chunk, error)) {
    err << "vsthost editor: " << error << '\n';
    return kExitFailure;
  }
  auto session = EditorSession::load(options.library, error);
  if (!session) {
    err << "vsthost editor: " << error << '\n';
    return kExitFailure;
  }
  if (!chunkPath.empty() && !session->setChunk(chunk, preset)) {
    err << "vsthost editor: the plug-in rejected the " << (preset ? "preset" : "bank") << " chunk " << chunkPath
        << '\n';
    return kExitFailure;
  }
  for (const ParameterAssignment& a : options.assignments) session->setParameter(a.index, a.value);
  int width = 0, height = 0;
  if (!session->editorSize(width, height)) {
    err << "vsthost editor: the plug-in gives no editor size\n";
    return kExitFailure;
  }
  if (options.window) return runWindow(*session, options, width, height, out, err);

  // Offscreen: a null parent (see platform/vst2/editor_extension.h).
  if (!session->openEditor(nullptr)) {
    err << "vsthost editor: the plug-in did not open its editor\n";
    return kExitFailure;
  }
  session->idle();
  bool saved = savePng(*session, options.png, err);
  session->closeEditor();
  return saved ? kExitOk : kExitFailure;
}
