// host_stress --plugin=PATH [gtest options]
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "stress/stress_host.h"

// Exits with 2 when the setup fails, which keeps that apart from the result of the tests.
// GoogleTest takes its own options out of argv first; if --plugin= is repeated, the last one
// counts.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto& s = stress::setup();
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--plugin=", 9) == 0) s.pluginPath = argv[i] + 9;
  if (s.pluginPath.empty()) {
    std::fprintf(stderr, "usage: %s --plugin=PATH [gtest options]\n", argv[0]);
    return 2;
  }
  // Before any plug-in code runs: a dialog must not be able to wait for a user.
  disableDesktopDialogs();

  // mkdtemp overwrites the six X in place, so from here on pattern holds the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "host-stress-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  s.scratchFolder = pattern + "/";
  s.impulseFile = "impulse.wav";
  if (!stress::writeTestImpulse(s.scratchFolder + s.impulseFile)) {
    std::fprintf(stderr, "cannot write the test impulse in %s\n", s.scratchFolder.c_str());
    return 2;
  }
  const int result = RUN_ALL_TESTS();
  // With an error code remove_all does not throw on a file system error, so a failed clean-up
  // cannot change the test result.
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return result;
}
