// Tumbra's editor in the built plug-in, driven as a host drives it: a
// preset chunk names a folder and a file, the editor opens offscreen and
// shows them; host automation from another thread moves a knob at the next
// idle; Next steps to the folder's next file and the audio changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/lib/host_callback.h"
#include "host/lib/plugin_library.h"
#include "platform/vst2/editor_extension.h"
#include "tests/editor_support/mono16_wav.h"
#include "platform/vst2/vst_abi.h"
#include "tumbra/tumbra_program.h"

namespace {

const std::string kTumbraPath = std::string(VARNEK_PLUGIN_DIR) + "/Varnek_Tumbra_Plena.so";

void writeWav(const std::string& path, int seed) {
  std::vector<std::int16_t> s(300);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(20000.0 * std::exp(-static_cast<double>(i) / (5.0 + 20.0 * seed)) *
                                     std::cos(0.3 * seed * static_cast<double>(i)));
  editor_support::writeMono16Wav(path, s);
}

class TumbraEditorE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kTumbraPath)) GTEST_SKIP() << "no plug-in at " << kTumbraPath;
    char templ[] = "/tmp/tumbra_editor_e2e_XXXXXX";
    folder_ = std::string(mkdtemp(templ)) + "/";
    writeWav(folder_ + "Alpha.wav", 1);
    writeWav(folder_ + "beta.WAV", 2);
    writeWav(folder_ + "Gamma.wav", 3);
    std::string error;
    library_ = PluginLibrary::open(kTumbraPath, error);
    ASSERT_TRUE(library_) << error;
    host_ = std::make_unique<HostCallback>();
    effect_ = host_->createThrough(library_->entry());
    ASSERT_NE(effect_, nullptr);
    ASSERT_TRUE(effect_->flags & effFlagsHasEditor);
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, 0, 256);
    dispatch(effMainsChanged, 0, 1);
  }
  void TearDown() override {
    if (effect_) {
      dispatch(effEditClose);
      dispatch(effClose);
    }
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  VstIntPtr dispatch(VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0) {
    return effect_->dispatcher(effect_, op, index, value, ptr, opt);
  }
  // Slot 1 on, playing Alpha.wav of the folder, through a preset chunk.
  void loadPreset() {
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 1, 0, &data);
    ASSERT_EQ(size, static_cast<VstIntPtr>(sizeof(TumbraProgram)));
    TumbraProgram p;
    std::memcpy(&p, data, sizeof p);
    std::snprintf(p.folder[0], sizeof p.folder[0], "%s", folder_.c_str());
    std::snprintf(p.fileName[0], sizeof p.fileName[0], "%s", "Alpha.wav");
    p.bypass[0] = 1.0f;
    ASSERT_EQ(dispatch(effSetChunk, 1, sizeof p, &p), 1);
  }
  std::vector<std::uint32_t> snapshot() {
    std::vector<std::uint32_t> px(850 * 520);
    EditorSnapshot shot{0, 0, px.data(), static_cast<VstInt32>(px.size())};
    EXPECT_EQ(dispatch(effVendorSpecific, kEditorExtensionMagic, kEditorSnapshot, &shot), 1);
    EXPECT_EQ(shot.width, 850);
    EXPECT_EQ(shot.height, 520);
    return px;
  }
  // Pixels of a rectangle that differ between two pictures.
  static int changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int l, int t, int w,
                     int h) {
    int n = 0;
    for (int y = t; y < t + h; ++y)
      for (int x = l; x < l + w; ++x) n += a[y * 850 + x] != b[y * 850 + x];
    return n;
  }
  // Output of an impulse at frame 0, long enough to pass the block latency.
  std::vector<float> render() {
    std::vector<float> out;
    std::vector<float> inL(256), inR(256), outL(256), outR(256);
    for (int block = 0; block < 12; ++block) {
      std::fill(inL.begin(), inL.end(), 0.0f);
      std::fill(inR.begin(), inR.end(), 0.0f);
      if (block == 2) inL[0] = inR[0] = 1.0f;
      float* in[2] = {inL.data(), inR.data()};
      float* o[2] = {outL.data(), outR.data()};
      effect_->processReplacing(effect_, in, o, 256);
      out.insert(out.end(), outL.begin(), outL.end());
    }
    return out;
  }

  std::string folder_;
  std::unique_ptr<PluginLibrary> library_;
  std::unique_ptr<HostCallback> host_;
  AEffect* effect_ = nullptr;
};

TEST_F(TumbraEditorE2e, ShowsTheProgramsFolderAndFileAndFollowsAutomationAndNext) {
  ASSERT_NE(dispatch(effEditOpen, 0, 0, nullptr), 0);  // offscreen
  const std::vector<std::uint32_t> empty = snapshot();
  loadPreset();
  dispatch(effEditIdle);
  const std::vector<std::uint32_t> loaded = snapshot();
  // Slot 1's path label and file menu now carry text; slot 2 is as before.
  EXPECT_GT(changed(empty, loaded, 83, 124, 267, 17), 20);
  EXPECT_GT(changed(empty, loaded, 101, 143, 232, 17), 20);
  EXPECT_EQ(changed(empty, loaded, 520, 124, 267, 17), 0);

  // Host automation of slot 1's volume from another thread: nothing on the
  // screen moves until the host idles the editor.
  std::thread([&] { effect_->setParameter(effect_, 6, 1.0f); }).join();
  EXPECT_EQ(changed(loaded, snapshot(), 309, 158, 40, 40), 0);
  dispatch(effEditIdle);
  const std::vector<std::uint32_t> louder = snapshot();
  EXPECT_GT(changed(loaded, louder, 309, 158, 40, 40), 20);

  const std::vector<float> alpha = render();
  // The Next button of slot 1 as the editor forwards a click: pressed, then
  // released; the folder's next file (in name order, whatever the letter
  // case) is beta.WAV.
  effect_->setParameter(effect_, 62, 1.0f);
  effect_->setParameter(effect_, 62, 0.0f);
  dispatch(effEditIdle);
  const std::vector<float> beta = render();
  double difference = 0;
  for (std::size_t i = 0; i < alpha.size(); ++i) difference += std::fabs(alpha[i] - beta[i]);
  EXPECT_GT(difference, 0.1);
  void* data = nullptr;
  ASSERT_EQ(dispatch(effGetChunk, 1, 0, &data), static_cast<VstIntPtr>(sizeof(TumbraProgram)));
  TumbraProgram p;
  std::memcpy(&p, data, sizeof p);
  EXPECT_STREQ(p.fileName[0], "beta.WAV");
  EXPECT_EQ(p.menuIndex[0], 1);
  EXPECT_GT(changed(louder, snapshot(), 101, 143, 232, 17), 10);
}

}  // namespace
