/*
 * Starts programs with fork and execv, either run to their end or held on pipes so the caller can
 * talk to them line by line. Output arrives in chunks in buffer_, and what follows a newline is
 * kept for the next readLine. wait() closes the input first, which tells the child to finish, and
 * reaps it; afterwards writes are dropped and only lines already buffered can be read.
 */
#include "child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {
std::vector<char*> cArgs(const std::vector<std::string>& argv) {
  // The pointers borrow from argv, which must outlive the result; execv needs the closing null.
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}
}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[1]);
    close(fromChild[0]);
    auto args = cArgs(argv);
    execv(args[0], args.data());
    _exit(127);
  }
  close(toChild[0]);
  // The parent's copy of the write end must be closed, or read() would never see the end of output
  // after the child exits.
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
}

ChildProcess::~ChildProcess() { wait(); }

bool ChildProcess::readLine(std::string& line, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0 || out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    char chunk[512];
    ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

void ChildProcess::writeLine(const std::string& line) {
  if (in_ < 0) return;
  std::string text = line + "\n";
  [[maybe_unused]] ssize_t n = write(in_, text.data(), text.size());
}

int ChildProcess::wait() {
  // Lets the destructor follow an explicit wait() without reaping the child twice.
  if (pid_ <= 0) return status_;
  if (in_ >= 0) close(in_);
  in_ = -1;
  int status = 0;
  // Up to 1000 polls 10 ms apart give about 10 s before the kill below.
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (out_ >= 0) close(out_);
  out_ = -1;
  return status_;
}

int runProgram(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    auto args = cArgs(argv);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
