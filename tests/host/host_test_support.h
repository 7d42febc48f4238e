// Paths and helpers shared by the host tests.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifndef VARNEK_HOST_FIXTURE_DIR
#define VARNEK_HOST_FIXTURE_DIR VARNEK_BINARY_DIR "/host_fixtures"
#endif

namespace host_test {

inline std::string fixture(const std::string& name) {
  return std::string(VARNEK_HOST_FIXTURE_DIR) + "/" + name + ".so";
}

inline std::string vsthostBinary() { return std::string(VARNEK_BINARY_DIR) + "/bin/vsthost"; }

// A fresh directory under the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("vsthost-" + tag + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

struct RunResult {
  bool exited = false;  // false: killed by a signal, i.e. a crash
  int code = -1;
  std::string output;   // stdout and stderr together
};

// Appends are used throughout: g++ 12 warns falsely (-Wrestrict) about
// operator+ on strings here.
inline std::string shellQuote(const std::string& s) {
  std::string quoted(1, '\'');
  for (char c : s) {
    if (c == '\'') quoted.append("'\\''");
    else quoted.push_back(c);
  }
  quoted.push_back('\'');
  return quoted;
}

// Runs vsthost with `args` and collects its exit and output. Leak checks
// of a sanitizer build are kept unless `ignoreLeaks` (for plug-ins we did
// not write and cannot fix).
inline RunResult runVsthost(const std::vector<std::string>& args, bool ignoreLeaks = false) {
  std::string command = ignoreLeaks ? "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" " : "";
  command.append(shellQuote(vsthostBinary()));
  for (const auto& a : args) {
    command.push_back(' ');
    command.append(shellQuote(a));
  }
  command.append(" 2>&1");
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), got);
  const int status = pclose(pipe);
  result.exited = WIFEXITED(status);
  result.code = result.exited ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace host_test
