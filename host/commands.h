// The subcommands of vsthost. Each takes the arguments after its name and
// returns the process exit code: 0 success, 1 a failure while working
// (library, plug-in or file), 2 a usage error.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

using CommandArgs = std::vector<std::string>;

// info LIB [--parameters]
int runInfoCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

// render LIB [--in WAV] --out WAV [--rate R] [--block N] [--set INDEX=VALUE ...]
//        [--preset-chunk FILE | --bank-chunk FILE] [--save-bank-chunk FILE]
int runRenderCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

// editor LIB --png FILE [--set INDEX=VALUE ...] [--window]
int runEditorCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);
