// The deferred reload of all impulses: whatever raised it (a latency
// change, a program change, a rate change that changes the transform
// length), the audio call that finds it sounds with the reloaded impulses
// and reads no file; what the host does before that call (loads, rate
// changes) is in the impulses it installs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/tumbra/tumbra_editor_fake.h"
#include "tumbra/tumbra_parameter_index.h"

namespace {

using tumbra_fake::ActionProbe;
using tumbra_test::noise;

// Two impulse files at 44.1 kHz in the temporary folder; the name carries
// the process id, since ctest runs test processes in parallel.
struct ImpulseFiles {
  std::string folder = tumbra_test::tempDir();
  std::string names[2];
  ImpulseFiles() {
    for (int i = 0; i < 2; ++i) {
      names[i] = "tumbra_reload_" + std::to_string(i) + "_" + std::to_string(::getpid()) + ".wav";
      EXPECT_TRUE(tumbra_test::writeFloatWav(path(i), tumbra_test::testImpulse(300 + 200 * i, 60 + i), 44100));
    }
  }
  ~ImpulseFiles() { removeAll(); }
  std::string path(int i) const { return folder + names[i]; }
  void removeAll() const {
    for (int i = 0; i < 2; ++i) std::remove(path(i).c_str());
  }
};

// Slots 1 and 2 play files 0 and 1 (slot 1 left, slot 2 right), as a
// user's loads leave them; the first call has run the constructor's reload.
std::unique_ptr<ActionProbe> playingBothFiles(const ImpulseFiles& files) {
  auto t = std::make_unique<ActionProbe>();
  float silence[64] = {};
  float* io[2] = {silence, silence};
  t->processReplacing(io, io, 64);
  for (int k = 1; k <= 2; ++k) {
    t->setSlotFile(k, files.folder, files.names[k - 1]);
    t->loadImpulse(k, files.path(k - 1).c_str());
    t->setParameter(tumbra_param::kBypass + k - 1, 1.0f);
  }
  t->setParameter(tumbra_param::kPan, 0.0f);
  t->setParameter(tumbra_param::kPan + 1, 1.0f);
  return t;
}

std::vector<float> render(Tumbra& t, std::size_t frames) {
  const std::vector<float> in = noise(frames, 4, 0.5f);
  std::vector<float> out(2 * frames);
  std::vector<float> l(frames), r(frames);
  for (std::size_t pos = 0; pos < frames; pos += 500) {
    const int n = static_cast<int>(std::min<std::size_t>(500, frames - pos));
    float* ins[2] = {const_cast<float*>(in.data() + pos), const_cast<float*>(in.data() + pos)};
    float* outs[2] = {l.data() + pos, r.data() + pos};
    t.processReplacing(ins, outs, n);
  }
  std::copy(l.begin(), l.end(), out.begin());
  std::copy(r.begin(), r.end(), out.begin() + static_cast<std::ptrdiff_t>(frames));
  return out;
}

struct RaiseCase {
  const char* label;
  std::function<void(ActionProbe&)> raise;
};

void PrintTo(const RaiseCase& c, std::ostream* os) { *os << c.label; }

class TumbraReload : public ::testing::TestWithParam<RaiseCase> {};

// With the files gone once the request is raised, the output is the same,
// sample for sample, as with them there, and no audio call reads a file.
TEST_P(TumbraReload, TheAudioCallInstallsWithoutReadingFiles) {
  ImpulseFiles files;
  auto kept = playingBothFiles(files);
  auto removed = playingBothFiles(files);
  GetParam().raise(*kept);
  GetParam().raise(*removed);
  ASSERT_EQ(removed->reloadPending(), 1);
  files.removeAll();
  const unsigned reads = removed->impulseFileReads();
  const std::vector<float> want = render(*kept, 6000);
  const std::vector<float> got = render(*removed, 6000);
  EXPECT_EQ(removed->impulseFileReads(), reads);
  EXPECT_EQ(removed->reloadPending(), 0);
  ASSERT_EQ(got, want);
  EXPECT_GT(*std::max_element(got.begin(), got.begin() + 6000), 0.0f) << "slot 1 is not heard";
  EXPECT_GT(*std::max_element(got.begin() + 6000, got.end()), 0.0f) << "slot 2 is not heard";
}

std::vector<unsigned char> presetOf(Tumbra& t) {
  void* data = nullptr;
  const VstInt32 size = t.getChunk(&data, true);
  const auto* bytes = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(bytes, bytes + size);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TumbraReload,
    ::testing::Values(RaiseCase{"latency", [](ActionProbe& t) { t.setParameter(tumbra_param::kLatency, 0.6f); }},
                      RaiseCase{"set_chunk",
                                [](ActionProbe& t) {
                                  std::vector<unsigned char> preset = presetOf(t);
                                  ASSERT_EQ(t.setChunk(preset.data(), static_cast<VstInt32>(preset.size()), true), 1);
                                }},
                      RaiseCase{"program", [](ActionProbe& t) { t.setProgram(0); }},
                      RaiseCase{"longer_transform", [](ActionProbe& t) { t.setSampleRate(96000.0f); }},
                      RaiseCase{"shorter_transform",
                                [](ActionProbe& t) {
                                  t.setSampleRate(96000.0f);
                                  float silence[64] = {};
                                  float* io[2] = {silence, silence};
                                  t.processReplacing(io, io, 64);
                                  t.setSampleRate(44100.0f);
                                }}));

// The transformed impulse a fresh instance at rate prepares from path.
std::vector<double> preparedAt(float rate, const std::string& path) {
  auto t = std::make_unique<ActionProbe>();
  t->setSampleRate(rate);
  t->loadImpulse(1, path.c_str());
  return t->spectrumOf(1);
}

// The request is installed as the program, rate and slots are when the
// audio call finds it: a rate change after it prepares the files at the
// new rate, and a load after it stays.
TEST(TumbraReloadPending, TakesWhatTheHostChangedBeforeTheCall) {
  ImpulseFiles files;
  auto t = playingBothFiles(files);
  t->setParameter(tumbra_param::kLatency, 1.0f);
  t->setSampleRate(48000.0f);  // same transform length: no request of its own
  t->setSlotFile(2, files.folder, files.names[0]);
  t->loadImpulse(2, files.path(0).c_str());
  float silence[64] = {};
  float* io[2] = {silence, silence};
  t->processReplacing(io, io, 64);
  EXPECT_EQ(t->blockLengthValue(), 512);
  const std::vector<double> file0 = preparedAt(48000.0f, files.path(0));
  EXPECT_EQ(t->spectrumOf(1), file0);
  EXPECT_EQ(t->spectrumOf(2), file0);
  EXPECT_NE(file0, preparedAt(44100.0f, files.path(0)));  // the rate shows in the transform
}

// A latency change reads no file: the slots already hold their program's
// impulses at this rate and length.
TEST(TumbraReloadPending, ALatencyChangeReadsNothing) {
  ImpulseFiles files;
  auto t = playingBothFiles(files);
  const unsigned reads = t->impulseFileReads();
  for (float v : {0.3f, 0.6f, 1.0f, 0.0f}) t->setParameter(tumbra_param::kLatency, v);
  float silence[64] = {};
  float* io[2] = {silence, silence};
  t->processReplacing(io, io, 64);
  EXPECT_EQ(t->impulseFileReads(), reads);
  EXPECT_EQ(t->blockLengthValue(), 64);
}

// An editor that lets the audio thread run one call when the effect
// reports a given parameter: an audio call in the middle of a program
// change, without timing.
class CallInTheMiddle : public tumbra_fake::FakeEditor {
 public:
  CallInTheMiddle(Tumbra& t, VstInt32 index) : t_(t), index_(index) {}
  void setParameter(VstInt32 index, float value) override {
    FakeEditor::setParameter(index, value);
    if (index != index_ || ran) return;
    ran = true;
    std::vector<float> in(256, 0.25f), l(256), r(256);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {l.data(), r.data()};
    t_.processReplacing(ins, outs, 256);
  }
  bool ran = false;

 private:
  Tumbra& t_;
  VstInt32 index_;
};

// The audio thread plays on through a program change. A slot that the
// change switches off is cleared by the first call that finds it off (its
// last block would otherwise play again every block until the change's
// reload is installed).
TEST(TumbraReloadPending, ASlotSwitchedOffDuringAProgramChangeFallsSilent) {
  ImpulseFiles files;
  auto t = playingBothFiles(files);
  render(*t, 3000);
  ASSERT_FALSE(std::all_of(t->slot(0).output(), t->slot(0).output() + t->fftSizeValue(),
                           [](double x) { return x == 0.0; }));
  std::vector<unsigned char> preset = presetOf(*t);
  const float off = 0.0f;
  std::memcpy(preset.data() + 6700, &off, sizeof off);  // Bypass cab1 stored off
  CallInTheMiddle editor(*t, tumbra_param::kBypass);
  t->attachEditor(&editor);
  ASSERT_EQ(t->setChunk(preset.data(), static_cast<VstInt32>(preset.size()), true), 1);
  ASSERT_TRUE(editor.ran);
  t->attachEditor(nullptr);
  const int n = t->fftSizeValue();
  EXPECT_TRUE(std::all_of(t->slot(0).output(), t->slot(0).output() + n, [](double x) { return x == 0.0; }));
  EXPECT_TRUE(std::all_of(t->slot(0).overlap(), t->slot(0).overlap() + n, [](double x) { return x == 0.0; }));
}

// Program changes, chunks, latency and rate changes on two host threads
// while the audio thread runs: the output stays finite, and once the hosts
// stop, the next call installs the last request, whose spectra are the
// current program's files prepared at the current transform length (at the
// current rate, or at the other rate of that length when the last rate
// change kept the length and found no request waiting: such a change
// stores the rate only and the slots keep their spectra). Run under
// ThreadSanitizer in CI.
TEST(TumbraReloadThreaded, HostRequestsWhileAudioRuns) {
  ImpulseFiles files;
  auto t = playingBothFiles(files);
  std::vector<unsigned char> presets[2];
  presets[0] = presetOf(*t);
  t->setSlotFile(1, files.folder, files.names[1]);
  t->setSlotFile(2, files.folder, files.names[0]);
  presets[1] = presetOf(*t);

  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::atomic<long> calls{0};
  std::thread audio([&] {
    const std::vector<float> in = noise(256, 9, 0.5f);
    std::vector<float> l(256), r(256);
    float* ins[2] = {const_cast<float*>(in.data()), const_cast<float*>(in.data())};
    float* outs[2] = {l.data(), r.data()};
    while (!stop.load()) {
      t->processReplacing(ins, outs, 256);
      for (int i = 0; i < 256; ++i)
        if (!std::isfinite(l[i]) || !std::isfinite(r[i])) finite = false;
      ++calls;
    }
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
  std::thread programs([&] {
    for (int step = 0; std::chrono::steady_clock::now() < end; ++step) {
      if (step % 3 == 2) {
        t->setProgram(t->currentProgram());
      } else {
        std::vector<unsigned char>& p = presets[step % 2];
        t->setChunk(p.data(), static_cast<VstInt32>(p.size()), true);
      }
    }
  });
  static const float kRates[] = {44100.0f, 48000.0f, 96000.0f, 44100.0f};
  std::thread settings([&] {
    for (int step = 0; std::chrono::steady_clock::now() < end; ++step) {
      t->setParameter(tumbra_param::kLatency, static_cast<float>(step % 4) / 3.0f);
      if (step % 16 == 0) t->setSampleRate(kRates[(step / 16) % 4]);
      t->setParameter(tumbra_param::kVolume, static_cast<float>(step % 10) / 10.0f);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  programs.join();
  settings.join();
  stop = true;
  audio.join();
  EXPECT_TRUE(finite.load());
  EXPECT_GT(calls.load(), 0);

  float silence[64] = {};
  float* io[2] = {silence, silence};
  t->processReplacing(io, io, 64);
  EXPECT_EQ(t->reloadPending(), 0);
  const float rate = t->getSampleRate();
  for (int k = 1; k <= 2; ++k) {
    const std::string path = t->folderOf(k) + t->fileOf(k);
    const std::vector<double> spectrum = t->spectrumOf(k);
    bool prepared = false;
    for (float r : kRates) {
      if (!prepared && Tumbra::fftSizeFor(r) == Tumbra::fftSizeFor(rate))
        prepared = spectrum == preparedAt(r, path);
    }
    EXPECT_TRUE(prepared) << "slot " << k << " at " << rate;
  }
}

}  // namespace
