// vsthost: a small VST 2 host for tests, demos and benchmarks. Each
// subcommand lives in its own file; this table is the only place that
// lists them.
#include <exception>
#include <iostream>
#include <string_view>

#include "host/commands.h"

namespace {

struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(const CommandArgs& args, std::ostream& out, std::ostream& err);
};

constexpr Command kCommands[] = {
    {"info", "info LIB [--parameters]", runInfoCommand},
    {"render",
     "render LIB [--in WAV] --out WAV [--rate R] [--block N] [--set INDEX=VALUE ...]\n"
     "               [--preset-chunk FILE | --bank-chunk FILE] [--save-bank-chunk FILE]",
     runRenderCommand},
    {"editor", "editor LIB --png FILE [--set INDEX=VALUE ...] [--window]", runEditorCommand},
};

void printUsage(std::ostream& out) {
  out << "usage:\n";
  for (const auto& command : kCommands) out << "  vsthost " << command.usage << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "vsthost: no command given\n";
    printUsage(std::cerr);
    return kExitUsage;
  }
  const std::string_view name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    printUsage(std::cout);
    return kExitOk;
  }
  for (const auto& command : kCommands) {
    if (command.name != name) continue;
    // A failure the commands did not foresee still ends with a message.
    try {
      return command.run(CommandArgs(argv + 2, argv + argc), std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << "vsthost " << name << ": " << e.what() << '\n';
      return kExitFailure;
    }
  }
  std::cerr << "vsthost: unknown command '" << name << "'\n";
  printUsage(std::cerr);
  return kExitUsage;
}
