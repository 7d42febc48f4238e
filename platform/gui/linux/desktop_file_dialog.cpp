/*
 * Shows an open-file dialog by running an external program and reading the path it prints.
 * openFile checks for a display, searches PATH for a helper, builds that helper's arguments, runs
 * it and parses its output; a failed step gives nullopt, just as a cancel does. The calling thread
 * blocks until the helper has closed its output and exited. The search and the parsing take their
 * input as parameters, so they can run without starting a process.
 */
#include "platform/gui/linux/desktop_file_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

constexpr std::size_t kMaxHelperOutput = 64 * 1024;

bool nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

bool executable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// Tries the entries in order and returns the first match. For "/usr/bin::bin" only /usr/bin is
// tried, since the empty and the relative entry are skipped.
std::optional<std::string> findInPath(const char* searchPath, const char* program) {
  if (!searchPath) return std::nullopt;
  std::string list(searchPath);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string dir = list.substr(start, end - start);
    // Only absolute folders: a relative PATH entry would depend on the
    // host's working folder.
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = dir;
      if (candidate.back() != '/') candidate += '/';
      candidate += program;
      if (executable(candidate)) return candidate;
    }
    // After the last entry end is list.size(), so start becomes size + 1 and the loop ends.
    start = end + 1;
  }
  return std::nullopt;
}

std::string joinPatterns(const FileDialogFilter& f) {
  std::string s;
  for (const std::string& p : f.patterns) {
    if (!s.empty()) s += ' ';
    s += p;
  }
  return s;
}

// The trailing slash marks the value as a folder to open in, not a file to preselect: "/home"
// becomes "/home/".
std::optional<std::string> usableFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return std::nullopt;
  std::string usable = folder;
  if (usable.back() != '/') usable += '/';
  return usable;
}

}  // namespace

bool desktopDisplayPresent() { return nonEmptyEnv("DISPLAY") || nonEmptyEnv("WAYLAND_DISPLAY"); }

std::optional<DesktopHelperProgram> findDesktopHelper(const char* searchPath, const char* desktopName) {
  // A substring test, because the variable may hold a colon-separated list of names.
  const bool kde = desktopName && std::strstr(desktopName, "KDE") != nullptr;
  const DesktopHelper order[2] = {kde ? DesktopHelper::KDialog : DesktopHelper::Zenity,
                                  kde ? DesktopHelper::Zenity : DesktopHelper::KDialog};
  // The less preferred helper is still tried, so either one is enough on any desktop.
  for (DesktopHelper h : order) {
    const char* name = h == DesktopHelper::Zenity ? "zenity" : "kdialog";
    if (auto path = findInPath(searchPath, name)) return DesktopHelperProgram{h, *path};
  }
  return std::nullopt;
}

std::vector<std::string> desktopDialogArguments(const DesktopHelperProgram& helper,
                                                const FileDialogRequest& request) {
  const std::optional<std::string> folder = usableFolder(request.initialFolder);
  std::vector<std::string> argv{helper.path};
  if (helper.kind == DesktopHelper::Zenity) {
    argv.push_back("--file-selection");
    // "--option=value" keeps each value inside its own option.
    argv.push_back("--title=" + request.caption);
    if (folder) argv.push_back("--filename=" + *folder);
    for (const FileDialogFilter& f : request.filters)
      argv.push_back("--file-filter=" + f.name + " | " + joinPatterns(f));
    return argv;
  }
  argv.push_back("--title");
  argv.push_back(request.caption);
  argv.push_back("--getopenfilename");
  // The start folder is positional here, so "." holds its place; without it the filters would be
  // taken as the folder.
  argv.push_back(folder ? *folder : std::string("."));
  // kdialog takes all filters in one argument, one per line with the patterns first, as in
  // "*.png|Images"; zenity gets one option per filter with the name first.
  std::string filters;
  for (const FileDialogFilter& f : request.filters) {
    if (!filters.empty()) filters += '\n';
    filters += joinPatterns(f);
    filters += '|';
    filters += f.name;
  }
  argv.push_back(filters);
  return argv;
}

HelperResult runHelper(const std::vector<std::string>& argv) {
  HelperResult result;
  if (argv.empty() || argv[0].empty()) return result;
  int fds[2];
  // O_CLOEXEC keeps both pipe ends from leaking into started programs. The dup2 below makes a copy
  // without that flag, so the helper's standard output survives the exec.
  if (pipe2(fds, O_CLOEXEC) != 0) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<char*> args;
  // posix_spawn wants char* but does not write to the strings. The pointers refer into argv, which
  // outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop, or read would never see end of file.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return result;
  }
  result.started = true;

  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Keep draining past the limit so that the helper never blocks on us.
    const std::size_t room = kMaxHelperOutput - result.output.size();
    // With 65000 bytes stored, room is 536 and a full chunk adds just that much; from then on room
    // is 0 and the data is dropped.
    result.output.append(chunk, std::min(room, static_cast<std::size_t>(n)));
  }
  close(fds[0]);

  int status = 0;
  // Reaps the child so that it does not remain a zombie. An interrupted wait is repeated; another
  // failure leaves exitStatus at -1, which chosenPathFrom takes as no choice.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

std::optional<std::string> chosenPathFrom(const HelperResult& result) {
  if (!result.started || result.exitStatus != 0) return std::nullopt;
  std::string path = result.output;
  // Just one newline is removed. One that remains means several lines or a newline within the
  // name, and the result is then refused.
  if (!path.empty() && path.back() == '\n') path.pop_back();
  if (path.empty() || path.find('\n') != std::string::npos) return std::nullopt;
  return path;
}

std::optional<std::string> DesktopFileDialog::openFile(const FileDialogRequest& request) {
  if (!desktopDisplayPresent()) return std::nullopt;
  const auto helper = findDesktopHelper(std::getenv("PATH"), std::getenv("XDG_CURRENT_DESKTOP"));
  if (!helper) return std::nullopt;
  return chosenPathFrom(runHelper(desktopDialogArguments(*helper, request)));
}

FileDialogBackend& platformFileDialogBackend() {
  static DesktopFileDialog dialog;
  return dialog;
}
