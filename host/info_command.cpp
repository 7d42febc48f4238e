// vsthost info: what the host sees of a plug-in, one item per line.
#include <cstdio>
#include <ostream>

#include "host/commands.h"
#include "host/lib/plugin_instance.h"

namespace {

// Reads the plug-in only through its wrapper, so it must run between open() and close(); after
// close() the same getters return zeros and empty strings.
void printInfo(PluginInstance& plugin, const std::string& path, bool parameters, std::ostream& out) {
  char flags[16];
  // Sixteen bytes are ample: "0x", at most eight hex digits and the terminator need eleven.
  std::snprintf(flags, sizeof flags, "0x%x", static_cast<unsigned>(plugin.flags()));
  out << "library: " << path << '\n'
      << "entry: " << plugin.entryName() << '\n'
      << "effect name: " << plugin.effectName() << '\n'
      << "product: " << plugin.product() << '\n'
      << "vendor: " << plugin.vendor() << '\n'
      << "vendor version: " << plugin.vendorVersion() << '\n'
      << "unique id: " << fourCharText(plugin.uniqueId()) << '\n'
      << "inputs: " << plugin.numInputs() << '\n'
      << "outputs: " << plugin.numOutputs() << '\n'
      << "flags: " << flags << " (" << flagNames(plugin.flags()) << ")\n"
      << "initial delay: " << plugin.initialDelay() << '\n'
      << "parameters: " << plugin.numParameters() << '\n';
  if (parameters) {
    for (std::int32_t i = 0; i < plugin.numParameters(); ++i) {
      out << "  " << i << ": " << plugin.parameterName(i) << " = " << plugin.getParameter(i) << " ("
          << plugin.parameterDisplay(i);
      // The label follows the display text inside the parentheses, as in "  3: Gain = 0.5 (-6.0
      // dB)"; without one the line ends "(-6.0)", with no stray space.
      const std::string label = plugin.parameterLabel(i);
      if (!label.empty()) out << ' ' << label;
      out << ")\n";
    }
  }
  out << "programs: " << plugin.numPrograms() << '\n';
  for (std::int32_t i = 0; i < plugin.numPrograms(); ++i) {
    // A missing name (no value) is told apart from a name that is present but empty, which prints
    // as nothing after the colon.
    const auto name = plugin.programName(i);
    out << "  " << i << ": " << (name ? *name : "(no name)") << '\n';
  }
}

}  // namespace

// Options and the library may come in either order. All arguments are checked before anything is
// loaded, so a usage error never runs plug-in code.
int runInfoCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  std::string path;
  bool parameters = false;
  for (const auto& arg : args) {
    if (arg == "--parameters") {
      parameters = true;
    } else if (!arg.empty() && arg[0] == '-') {
      err << "vsthost info: unknown option " << arg << '\n';
      return kExitUsage;
    } else if (path.empty()) {
      path = arg;
    } else {
      err << "vsthost info: more than one library given (" << path << ", " << arg << ")\n";
      return kExitUsage;
    }
  }
  // An empty argument also ends up here, because it leaves the path empty.
  if (path.empty()) {
    err << "vsthost info: no plug-in library given\nusage: vsthost info LIB [--parameters]\n";
    return kExitUsage;
  }
  std::string error;
  auto plugin = PluginInstance::load(path, error);
  if (!plugin) {
    err << "vsthost info: " << error << '\n';
    return kExitFailure;
  }
  plugin->open();
  printInfo(*plugin, path, parameters, out);
  plugin->close();
  return kExitOk;
}
