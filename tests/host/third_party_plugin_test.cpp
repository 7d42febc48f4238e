// The host against real plug-ins built by others, from a Debian package
// (lsp-plugins-vst or dpf-plugins-vst). Skipped, saying why, when none is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/lib/plugin_instance.h"
#include "host/lib/render.h"
#include "host/lib/test_signal.h"
#include "tests/host/host_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define HOST_TEST_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through its own macro. This #if is nested
// because a preprocessor without __has_feature could not parse the call.
#define HOST_TEST_HAS_LSAN 1
#endif
#endif
#ifdef HOST_TEST_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Some packaged plug-ins keep global state in helper libraries they unload
// themselves; the leak checker would blame the test for it.
struct ForeignAllocationsNotChecked {
#ifdef HOST_TEST_HAS_LSAN
  ForeignAllocationsNotChecked() { __lsan_disable(); }
  // Disable and enable calls are counted per thread and must pair up. The destructor ensures this
  // even when a skip or a failed ASSERT returns early from the test.
  ~ForeignAllocationsNotChecked() { __lsan_enable(); }
#endif
};

namespace fs = std::filesystem;

// Where Linux packages put VST 2 libraries.
std::vector<std::string> installedPlugins() {
  std::vector<std::string> found;
  for (const char* dir : {"/usr/lib/vst", "/usr/lib/lxvst", "/usr/lib/x86_64-linux-gnu/vst",
                          "/usr/lib/x86_64-linux-gnu/lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst"}) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    // With the error_code overloads an unreadable folder does not throw; it ends the walk of this
    // root only, and what was found so far stays.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".so") found.push_back(it->path().string());
    }
  }
  // Directory iteration has no defined order, so sorting makes the later choice of plug-in
  // repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

// Both tests rest on this filter: they expect two channels each way, and an instrument fed audio
// but no notes could stay silent and fail the energy check.
bool isStereoEffect(const PluginInstance& plugin) {
  return plugin.numInputs() == 2 && plugin.numOutputs() == 2 && (plugin.flags() & effFlagsCanReplacing) &&
         !(plugin.flags() & effFlagsIsSynth);
}

// One stereo effect from each folder, so that each installed package
// (dpf-plugins-vst, lsp-plugins-vst, ...) gets its plug-in checked.
std::vector<std::string> oneStereoEffectPerFolder() {
  std::vector<std::string> chosen;
  std::string folderDone;
  for (const auto& candidate : installedPlugins()) {
    const std::string folder = fs::path(candidate).parent_path().string();
    if (folder == folderDone) continue;
    std::string error;
    auto plugin = PluginInstance::load(candidate, error);
    // A candidate that fails to load or does not fit leaves folderDone alone, so the next library
    // in that folder gets its turn.
    if (plugin && isStereoEffect(*plugin)) {
      chosen.push_back(candidate);
      folderDone = folder;
    }
  }
  return chosen;
}

constexpr const char* kNoneInstalled = "no VST 2 stereo effect installed; apt-get install lsp-plugins-vst";

TEST(ThirdPartyPlugin, LoadsDescribesAndRenders) {
  [[maybe_unused]] ForeignAllocationsNotChecked notChecked;
  const auto plugins = oneStereoEffectPerFolder();
  if (plugins.empty()) GTEST_SKIP() << kNoneInstalled;
  for (const auto& path : plugins) {
    SCOPED_TRACE(path);
    std::string error;
    auto plugin = PluginInstance::load(path, error);
    ASSERT_NE(plugin, nullptr) << error;
    plugin->open();
    EXPECT_FALSE(plugin->effectName().empty() && plugin->product().empty());
    for (std::int32_t i = 0; i < plugin->numParameters(); ++i) {
      const float value = plugin->getParameter(i);
      EXPECT_TRUE(std::isfinite(value)) << "parameter " << i;
      // Writing back the value just read exercises the setter while aiming to keep the default
      // settings that the energy check relies on.
      plugin->setParameter(i, value);
    }

    // Two block sizes, a short last block, a rate other than the default.
    const AudioBuffer input = pluckedPhrase(48000.0, 0.5);
    // Both sizes run on the same open instance, so the second pass also checks that a plug-in can
    // render again.
    for (std::int32_t block : {256, 1000}) {
      AudioBuffer output;
      ASSERT_TRUE(renderBuffer(*plugin, input, block, output, error)) << error;
      ASSERT_EQ(output.numChannels(), 2u);
      ASSERT_EQ(output.frames(), input.frames());
      double energy = 0.0;
      for (const auto& channel : output.channels) {
        for (float s : channel) {
          // An infinite sample would satisfy the energy check, so finiteness is tested first.
          ASSERT_TRUE(std::isfinite(s));
          energy += double(s) * s;
        }
      }
      EXPECT_GT(energy, 0.0) << "the plug-in passed nothing through at its default settings";
    }
    plugin->close();
  }
}

TEST(ThirdPartyPlugin, CommandLineInfoAndRenderWork) {
  [[maybe_unused]] ForeignAllocationsNotChecked notChecked;
  const auto plugins = oneStereoEffectPerFolder();
  if (plugins.empty()) GTEST_SKIP() << kNoneInstalled;
  host_test::ScratchDir dir("thirdparty");
  ASSERT_TRUE(dir.ok());
  for (const auto& path : plugins) {
    SCOPED_TRACE(path);
    const auto info = host_test::runVsthost({"info", path, "--parameters"}, true);
    ASSERT_EQ(info.code, 0) << info.output;
    // The two lines must be adjacent and in this order; the counts are those isStereoEffect
    // selected.
    EXPECT_NE(info.output.find("inputs: 2\noutputs: 2\n"), std::string::npos) << info.output;

    const std::string out = dir.file("out.wav");
    const auto render = host_test::runVsthost({"render", path, "--out", out, "--block", "333"}, true);
    EXPECT_EQ(render.code, 0) << render.output;
    EXPECT_TRUE(fs::exists(out));
    // Every plug-in renders to the same name, so a leftover file would let the next one's
    // existence check pass without any output.
    fs::remove(out);
  }
}

}  // namespace
