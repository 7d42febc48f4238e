// A program run by a test with its standard input and output on pipes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();  // closes its input and waits for it (killing it after 10 s)

  // One line of its output, waiting at most timeoutMs; false at the end or
  // on timeout.
  bool readLine(std::string& line, int timeoutMs);
  void writeLine(const std::string& line);
  // Closes the input and returns the exit status (-1 when killed).
  int wait();

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
  int status_ = -1;
};

// Runs a program to its end; its exit code (-1 when it did not exit).
int runProgram(const std::vector<std::string>& argv);
