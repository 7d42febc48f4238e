// Loads, program changes and chunks with impulses on host threads while the
// audio thread processes: the audio thread never waits and always plays a
// complete state, and once the host threads are done the cabinets play
// what the current program holds. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/test_wav_files.h"
#include "tests/gorvane_effect/gorvane_test_support.h"
#include "tests/gorvane_programs/gorvane_programs_support.h"

namespace {

namespace gt = gorvane_test;

TEST(GorvaneProgramsThreaded, LoadsProgramChangesAndChunksWhileAudioRuns) {
  testwav::ScratchDir dir("gorvane_programs_threaded");
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back(dir.file("cab" + std::to_string(i) + ".wav"));
    ASSERT_TRUE(testwav::writeWithSndfile(files.back(), SF_FORMAT_WAV, SF_FORMAT_FLOAT, i == 1 ? 48000 : 44100, 1,
                                          gt::cabinetImpulse(300 + 200 * i, 30 + i), false));
  }
  auto g = std::make_unique<gt::GorvaneProbe>();
  g->setSampleRate(44100.0f);

  // A preset holding an impulse stored at another rate: applying it
  // resamples on the host thread.
  GorvaneProgram preset = g->program(0);
  preset.impulseRate = 48000.0f;
  const std::vector<double> h = gt::cabinetImpulse(1000, 40);
  std::memcpy(preset.impulse[1], h.data(), sizeof(double) * h.size());
  preset.impulseLength[1] = 1000;
  std::strcpy(preset.cabName[1], "stored");

  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    std::vector<float> inL(128), inR(128), outL(128), outR(128);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    long frame = 0;
    while (!stop.load()) {
      for (int i = 0; i < 128; ++i, ++frame) inL[i] = inR[i] = static_cast<float>(0.2 * std::sin(0.03 * frame));
      g->processReplacing(in, out, 128);
      for (int i = 0; i < 128; ++i)
        if (!std::isfinite(outL[i]) || !std::isfinite(outR[i])) finite = false;
      ++calls;
    }
  });
  std::thread automation([&] {
    for (int i = 0; !stop.load(); ++i) {
      g->setParameter(gt::gp::kVolume1, 0.25f + 0.5f * static_cast<float>(i % 2));
      g->setParameter(gt::gp::kCabRefresh1 + i % 2, 1.0f);
      std::this_thread::yield();
    }
  });

  for (int round = 0; round < 12; ++round) {
    EXPECT_TRUE(g->loadImpulseFile(round % 2, files[round % 3].c_str(), "cab.wav"));
    g->setProgram(round % 3);
    GorvaneProgram copy = preset;
    EXPECT_EQ(g->setChunk(&copy, static_cast<VstInt32>(sizeof copy), true), 1);
    if (round % 4 == 3) {
      std::vector<GorvaneProgram> bank(10, preset);
      EXPECT_EQ(g->setChunk(bank.data(), static_cast<VstInt32>(sizeof(GorvaneProgram) * bank.size()), false), 1);
    }
  }
  EXPECT_TRUE(g->loadImpulseFile(0, files[0].c_str(), "last.wav"));
  stop = true;
  automation.join();
  const long before = calls.load();
  audio.join();
  EXPECT_GT(before, 0);
  EXPECT_TRUE(finite.load());

  // Nothing runs now: the next call adopts the last design, whose cabinets
  // are the current program's.
  g->adoptNow();
  const GorvaneProgram& p = g->program(g->currentProgram());
  for (int cab = 0; cab < 2; ++cab) {
    const CabSlot& s = g->cabSlot(cab, 0);
    EXPECT_EQ(std::memcmp(s.impulseSpectrum(), p.spectrum[cab], sizeof(double) * 2048), 0) << cab;
  }
  EXPECT_STREQ(p.cabName[0], "last");
  EXPECT_STREQ(p.cabName[1], "stored");
}

// A host may take the chunk on one thread while its automation sets
// parameters (which write into the current record) on another: each chunk
// is a snapshot of whole records.
TEST(GorvaneProgramsThreaded, ChunksTakenWhileParametersChange) {
  auto g = std::make_unique<gt::GorvaneProbe>();
  std::atomic<bool> stop{false};
  std::thread automation([&] {
    for (int i = 0; !stop.load(); ++i) {
      const float v = static_cast<float>(i % 100) / 100.0f;
      g->setParameter(gt::gp::kInput, v);
      g->setParameter(gt::gp::kPan1, v);
    }
  });
  for (int round = 0; round < 2000; ++round) {
    void* data = nullptr;
    const VstInt32 size = g->getChunk(&data, round % 2 == 0);
    ASSERT_NE(data, nullptr);
    const auto* record = static_cast<const std::uint8_t*>(data);
    // The clean memory's "Input" is written with the knob: a whole record
    // holds both as the same value.
    const float input = gt::get<float>(record, static_cast<std::size_t>(gt::kParameterOffset[gt::gp::kInput]));
    EXPECT_EQ(static_cast<double>(input), gt::get<double>(record, gt::at::kCleanMemory));
    EXPECT_GE(size, static_cast<VstInt32>(gt::kRecordBytes));
  }
  stop = true;
  automation.join();
}

}  // namespace
