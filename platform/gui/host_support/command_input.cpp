/*
 * Bytes from standard input collect in a buffer shared by all calls, and a call hands out the
 * oldest complete line, polling with a zero timeout when none is buffered.
 */
#include "platform/gui/host_support/command_input.h"

#include <poll.h>
#include <unistd.h>

namespace {
std::string pending;
bool ended = false;
}  // namespace

bool readCommandLine(std::string& line) {
  for (;;) {
    auto newline = pending.find('\n');
    if (newline != std::string::npos) {
      line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      return true;
    }
    if (ended) return false;
    pollfd p{0, POLLIN, 0};
    // POLLHUP counts too, so that a closed pipe reaches read and sets ended.
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return false;
    char buffer[256];
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) {
      ended = true;  // no more commands; the window still decides
      return false;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}
