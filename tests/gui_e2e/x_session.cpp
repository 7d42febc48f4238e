#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {
bool canOpen(const char* name) {
  Display* d = XOpenDisplay(name);
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}
}  // namespace

XSession& XSession::get() {
  static XSession session;
  return session;
}

XSession::XSession() {
  const char* current = std::getenv("DISPLAY");
  if (!(current && *current && canOpen(current))) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
      why_ = "no X display and no Xvfb (Debian package xvfb)";
      return;
    }
    // Xvfb picks a free display number itself and writes it to the pipe.
    // The screen holds the largest editor (Tumbra, 850 x 520) whole.
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      dup2(fds[1], 3);
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 1);
      dup2(devnull, 2);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      why_ = "Xvfb did not start";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  // A server busy with another test's clients may refuse a connection for
  // a moment; that is no missing environment, so try again briefly.
  for (int attempt = 0; attempt < 20 && !display_; ++attempt) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) usleep(100000);
  }
  if (!display_) why_ = "cannot open the X display";
}

XSession::~XSession() {
  if (display_) XCloseDisplay(display_);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

// fontconfig keeps one configuration for the life of the process; the leak
// checker of sanitizer builds would report it once at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
