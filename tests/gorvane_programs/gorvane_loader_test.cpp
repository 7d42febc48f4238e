// Gorvane's cabinet loading: what a file becomes in the cabinet and the
// current program, the file dialog through a scripted back end (confirm,
// cancel, unreadable file), the rule that only the editor's thread opens
// the dialog, and the cabinet's sound against a direct convolution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gorvane/gorvane_load_route.h"
#include "tests/editor_support/scripted_dialog.h"
#include "tests/core/test_wav_files.h"
#include "tests/gorvane_effect/gorvane_test_support.h"
#include "tests/gorvane_programs/gorvane_programs_support.h"

namespace {

namespace gt = gorvane_test;
using gt::GorvaneProbe;

testwav::ScratchDir& scratch() {
  static testwav::ScratchDir dir("gorvane_loader");
  return dir;
}

// A mono 32-bit float file: every test value survives exactly (after
// narrowing to float).
std::string writeMono(const std::string& name, int rate, const std::vector<double>& samples) {
  const std::string path = scratch().file(name);
  EXPECT_TRUE(testwav::writeWithSndfile(path, SF_FORMAT_WAV, SF_FORMAT_FLOAT, rate, 1, samples, false));
  return path;
}

std::vector<double> asFloats(std::vector<double> v) {
  for (double& x : v) x = static_cast<float>(x);
  return v;
}

std::unique_ptr<GorvaneProbe> gorvaneAt(float rate) {
  auto g = std::make_unique<GorvaneProbe>();
  g->setSampleRate(rate);
  return g;
}

std::vector<double> storedImpulse(const GorvaneProgram& p, int cab) {
  return std::vector<double>(p.impulse[cab], p.impulse[cab] + p.impulseLength[cab]);
}

std::vector<double> liveSpectrum(const Gorvane& g, int cab) {
  const CabSlot& s = g.cabSlot(cab, 0);
  return std::vector<double>(s.impulseSpectrum(), s.impulseSpectrum() + s.fftSize());
}

// --- what a file becomes -------------------------------------------------

TEST(GorvaneLoad, TakesFromTheFirstSampleAboveTheThresholdAtMostHalfTheTransform) {
  // 0.01 itself is not above the threshold; frame 300 is the first above.
  std::vector<double> file(2000, 0.0);
  for (int i = 0; i < 300; ++i) file[i] = i % 2 ? 0.01 : -0.004;
  const std::vector<double> body = asFloats(gt::cabinetImpulse(1700, 3));
  std::copy(body.begin(), body.end(), file.begin() + 300);
  const std::string path = writeMono("late start.wav", 44100, file);

  auto g = gorvaneAt(44100.0f);
  ASSERT_TRUE(g->loadImpulseFile(0, path.c_str(), "late start.wav"));
  const GorvaneProgram& p = g->program(g->currentProgram());
  const std::vector<double> expected(body.begin(), body.begin() + 1024);
  EXPECT_EQ(storedImpulse(p, 0), expected);
  EXPECT_EQ(p.impulseRate, 44100.0f);
  EXPECT_STREQ(p.cabName[0], "late start");
  EXPECT_STREQ(g->cabNameText(0), "late start");
  EXPECT_EQ(g->cabLoaded(0), 1);
  // The stored spectrum: direct DFT, peak-normalised (1e-9: transform
  // rounding at a peak of 1); live after the next call.
  const std::vector<double> spectrum(p.spectrum[0], p.spectrum[0] + 2048);
  EXPECT_LT(gt::maxAbsDifference(spectrum, gt::preparedSpectrum(expected, 2048)), 1e-9);
  g->adoptNow();
  EXPECT_EQ(liveSpectrum(*g, 0), spectrum);
  EXPECT_EQ(liveSpectrum(*g, 1), std::vector<double>(2048, 0.0));
}

TEST(GorvaneLoad, EdgeCasesOfTheFile) {
  struct Case {
    const char* title;
    int firstAudible;  // frame of the only loud part
    const char* name;  // the cabinet's name after the load
    int length;
    int loaded;
  };
  // Beyond N/2 = 1024 nothing is looked for: an empty impulse, but loaded.
  // A title of four characters or fewer gives an empty name; "Empty.wav"
  // names the cabinet "Empty", which the refresh reads as not loaded.
  for (const Case& c : {Case{"late.wav", 1100, "late", 0, 1}, Case{"Empty.wav", 0, "Empty", 500, 0},
                        Case{".wav", 0, "", 500, 1}, Case{"a.wv", 0, "", 500, 1}}) {
    SCOPED_TRACE(c.title);
    std::vector<double> file(static_cast<std::size_t>(c.firstAudible + 500), 0.0);
    const std::vector<double> body = asFloats(gt::cabinetImpulse(500, 4));
    std::copy(body.begin(), body.end(), file.begin() + c.firstAudible);
    const std::string path = writeMono(std::string("edge_") + std::to_string(c.firstAudible) + c.name + ".wav",
                                       44100, file);
    auto g = gorvaneAt(44100.0f);
    ASSERT_TRUE(g->loadImpulseFile(1, path.c_str(), c.title));
    const GorvaneProgram& p = g->program(0);
    EXPECT_STREQ(p.cabName[1], c.name);
    EXPECT_EQ(p.impulseLength[1], c.length);
    EXPECT_EQ(g->cabLoaded(1), c.loaded);
    g->adoptNow();
    if (c.length == 0) {
      EXPECT_EQ(liveSpectrum(*g, 1), std::vector<double>(2048, 0.0));
    }
  }
}

TEST(GorvaneLoad, AtAnotherRateTheFileIsResampled) {
  // 48 kHz file in a 44.1 kHz host: ceil(44100 × 799/48000) = 735 samples.
  const std::vector<double> h = asFloats(gt::cabinetImpulse(800, 6));
  const std::string path = writeMono("at48.wav", 48000, h);
  auto g = gorvaneAt(44100.0f);
  ASSERT_TRUE(g->loadImpulseFile(0, path.c_str(), "at48.wav"));
  const GorvaneProgram& p = g->program(0);
  ASSERT_EQ(p.impulseLength[0], 735);
  EXPECT_LT(gt::maxAbsDifference(storedImpulse(p, 0), gt::hermiteResample(h, 44100.0, 48000.0)), 1e-12);
  EXPECT_EQ(p.impulseRate, 44100.0f);
}

TEST(GorvaneLoad, CabinetTwoAloneAt48kHzIsCopiedByTheNextProgramChange) {
  const std::string path = writeMono("two.wav", 48000, asFloats(gt::cabinetImpulse(600, 7)));
  auto g = gorvaneAt(48000.0f);
  ASSERT_TRUE(g->loadImpulseFile(1, path.c_str(), "two.wav"));
  const GorvaneProgram before = g->program(0);
  EXPECT_EQ(before.impulseRate, 48000.0f);
  g->setProgram(0);
  EXPECT_EQ(std::memcmp(&before, &g->program(0), sizeof before), 0);
  g->adoptNow();
  EXPECT_EQ(liveSpectrum(*g, 1), std::vector<double>(before.spectrum[1], before.spectrum[1] + 2048));
  EXPECT_EQ(g->cabLoaded(1), 1);
  EXPECT_EQ(g->cabLoaded(0), 0);
}

TEST(GorvaneLoad, AnUnreadableFileChangesNothing) {
  const std::string good = writeMono("good.wav", 44100, asFloats(gt::cabinetImpulse(300, 8)));
  const std::string bad = scratch().file("bad.wav");
  ASSERT_TRUE(testwav::writeBytes(bad, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'J', 'U', 'N', 'K'}));
  auto g = gorvaneAt(44100.0f);
  ASSERT_TRUE(g->loadImpulseFile(0, good.c_str(), "good.wav"));
  g->adoptNow();
  const GorvaneProgram before = g->program(0);
  const std::vector<double> playing = liveSpectrum(*g, 0);

  for (const std::string& path : {bad, scratch().file("missing.wav")}) {
    EXPECT_FALSE(g->loadImpulseFile(0, path.c_str(), "bad.wav"));
    EXPECT_FALSE(g->loadImpulseFile(1, path.c_str(), "bad.wav"));
    g->adoptNow();
    EXPECT_EQ(std::memcmp(&before, &g->program(0), sizeof before), 0);
    EXPECT_EQ(liveSpectrum(*g, 0), playing);
    EXPECT_STREQ(g->cabNameText(0), "good");
    EXPECT_STREQ(g->cabNameText(1), "Empty");
    EXPECT_EQ(g->cabLoaded(0), 1);
    EXPECT_EQ(g->cabLoaded(1), 0);
  }
}

// The program's one impulse rate: a load at a new host rate takes the other
// cabinet's stored impulse to that rate as well.
TEST(GorvaneLoad, KeepsTheOtherCabinetAtTheProgramsOneRate) {
  const std::vector<double> stored = gt::cabinetImpulse(900, 9);
  auto g = gorvaneAt(44100.0f);
  {
    GorvaneProgram& r = g->currentRecord();  // as left by a program change at 48 kHz
    r.impulseRate = 48000.0f;
    r.impulseLength[0] = 900;
    std::memcpy(r.impulse[0], stored.data(), sizeof(double) * stored.size());
    std::strcpy(r.cabName[0], "older");
  }
  const std::string path = writeMono("newer.wav", 44100, asFloats(gt::cabinetImpulse(400, 10)));
  ASSERT_TRUE(g->loadImpulseFile(1, path.c_str(), "newer.wav"));
  const GorvaneProgram& p = g->program(0);
  EXPECT_EQ(p.impulseRate, 44100.0f);
  const std::vector<double> expected = gt::hermiteResample(stored, 44100.0, 48000.0);  // 827 samples
  ASSERT_EQ(p.impulseLength[0], static_cast<int>(expected.size()));
  EXPECT_LT(gt::maxAbsDifference(storedImpulse(p, 0), expected), 1e-12);
  const std::vector<double> spectrum(p.spectrum[0], p.spectrum[0] + 2048);
  EXPECT_LT(gt::maxAbsDifference(spectrum, gt::preparedSpectrum(expected, 2048)), 1e-9);
}

TEST(GorvaneRefresh, StoresOneWhateverIsSetAndMakesThePreparedSpectrumLive) {
  auto g = gorvaneAt(44100.0f);
  const std::vector<double> unit = gt::unitSpectrum(2048);
  g->setCabSpectrumForTest(0, unit.data());
  for (int cab = 0; cab < 2; ++cab) {
    g->setParameter(gt::gp::kCabRefresh1 + cab, 0.0f);
    EXPECT_EQ(g->program(0).cabRefresh[cab], 1.0f);
    EXPECT_EQ(g->getParameter(gt::gp::kCabRefresh1 + cab), 0.0f);  // not reported to the host
  }
  g->adoptNow();
  EXPECT_EQ(liveSpectrum(*g, 0), unit);
}

// --- the cabinet's sound ---------------------------------------------------

// The cabinet stage is linear, so with the same amplifier settings and input
// a loaded cabinet plays the unit cabinet's output convolved with the
// prepared impulse (the file's samples divided by the peak bin magnitude).
TEST(GorvaneLoad, LoadedCabinetSoundsAsTheDirectConvolutionWithThePreparedImpulse) {
  for (float rate : {44100.0f, 96000.0f}) {
    SCOPED_TRACE(rate);
    const int fftSize = rate > 50000.0f ? 4096 : 2048;
    const std::vector<double> h = asFloats(gt::cabinetImpulse(700, 11));
    const std::string path = writeMono("sound.wav", static_cast<int>(rate), h);
    auto unit = gorvaneAt(rate);
    auto loaded = gorvaneAt(rate);
    const std::vector<double> unitSpectrum = gt::unitSpectrum(fftSize);
    unit->setCabSpectrumForTest(0, unitSpectrum.data());
    ASSERT_TRUE(loaded->loadImpulseFile(0, path.c_str(), "sound.wav"));

    const std::vector<float> in = gt::sine(8000, 330.0, 0.2, rate);
    const gt::Stereo direct = gt::run(*unit, in, in, 256);
    const gt::Stereo convolved = gt::run(*loaded, in, in, 256);
    std::vector<double> x(direct.left.begin(), direct.left.end());
    const std::vector<double> expected = gt::delayedConvolution(x, gt::peakScaled(h, fftSize), 0);
    double peak = 0.0, error = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      peak = std::max(peak, std::fabs(expected[i]));
      error = std::max(error, std::fabs(expected[i] - convolved.left[i]));
    }
    EXPECT_GT(peak, 1e-3);
    // The unit cabinet's output is rounded to float before the reference
    // convolves it: about 1e-7 of the peak per term.
    EXPECT_LT(error, 1e-5 * peak);
  }
}

TEST(GorvaneLoad, StartsBothSidesBlocksFromSilenceAndKeepsTheirPosition) {
  const std::string path = writeMono("restart.wav", 44100, asFloats(gt::cabinetImpulse(300, 5)));
  auto g = gorvaneAt(44100.0f);
  g->setParameter(10, 1.0f);  // "Mono/Stereo": both sides fill their blocks
  const int m = g->blockLengthValue() / 2;
  const std::vector<float> in = gt::sine(static_cast<std::size_t>(m) + 1, 440.0, 0.5, 44100.0);
  const std::vector<float> head(in.begin(), in.begin() + m);
  gt::run(*g, head, head, 64);
  ASSERT_EQ(g->blockPosValue(), m);
  auto filled = [&](int side) {
    int n = 0;
    for (int i = 0; i < m; ++i) n += g->inputBlockOf(side)[i] != 0.0;
    return n;
  };
  ASSERT_EQ(filled(0), m);
  ASSERT_EQ(filled(1), m);

  ASSERT_TRUE(g->loadImpulseFile(1, path.c_str(), "restart.wav"));
  const std::vector<float> next(in.begin() + m, in.end());
  gt::run(*g, next, next, 1);  // adopts the load, then writes frame m
  EXPECT_EQ(filled(0), 0);
  EXPECT_EQ(filled(1), 0);
  EXPECT_EQ(g->blockPosValue(), m + 1);
  EXPECT_NE(g->inputBlockOf(0)[m], 0.0);
}

// --- the dialog ---------------------------------------------------------------

HWND const kHostWindow = reinterpret_cast<HWND>(0x6170);

using editor_support::ScriptedDialog;

class GorvaneDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    win32_stub::setForegroundWindow(kHostWindow);
    g = gorvaneAt(44100.0f);
  }
  void TearDown() override { win32_stub::setForegroundWindow(nullptr); }

  ScriptedDialog dialog{kHostWindow};
  std::unique_ptr<GorvaneProbe> g;
};

TEST_F(GorvaneDialog, ConfirmedFileLoadsIntoTheCabinetWithTheHostWindowDisabledMeanwhile) {
  dialog.answer = writeMono("cab one.wav", 44100, asFloats(gt::cabinetImpulse(256, 12)));
  g->chooseCabFile(1);
  ASSERT_EQ(dialog.requests.size(), 1u);
  EXPECT_EQ(dialog.requests[0].caption, "Test for open file selector");
  EXPECT_EQ(dialog.requests[0].initialFolder, "");  // the path field says "Empty"
  EXPECT_FALSE(dialog.windowEnabledDuring[0]);
  EXPECT_TRUE(IsWindowEnabled(kHostWindow));
  EXPECT_STREQ(g->program(0).cabName[1], "cab one");
  EXPECT_EQ(g->program(0).impulseLength[1], 256);
  EXPECT_EQ(g->cabLoaded(1), 1);

  // A path other than "Empty" in the program is where the dialog opens.
  std::strcpy(g->currentRecord().cabPath[0], "/srv/cabinets/");
  g->chooseCabFile(0);
  ASSERT_EQ(dialog.requests.size(), 2u);
  EXPECT_EQ(dialog.requests[1].initialFolder, "/srv/cabinets/");
}

TEST_F(GorvaneDialog, CancelAndUnreadableFileLeaveEverythingAsItWas) {
  dialog.answer = writeMono("kept.wav", 44100, asFloats(gt::cabinetImpulse(256, 13)));
  g->chooseCabFile(0);
  g->adoptNow();
  const GorvaneProgram before = g->program(0);
  const std::vector<double> playing = liveSpectrum(*g, 0);
  const std::string bad = scratch().file("text.wav");
  ASSERT_TRUE(testwav::writeBytes(bad, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}));
  for (const std::optional<std::string>& answer : {std::optional<std::string>{}, std::optional<std::string>{bad}}) {
    dialog.answer = answer;
    g->chooseCabFile(0);
    g->adoptNow();
    EXPECT_EQ(std::memcmp(&before, &g->program(0), sizeof before), 0);
    EXPECT_EQ(liveSpectrum(*g, 0), playing);
    EXPECT_STREQ(g->cabNameText(0), "kept");
    EXPECT_TRUE(IsWindowEnabled(kHostWindow));
  }
  EXPECT_EQ(dialog.requests.size(), 3u);
}

// The editor's side of a load request.
class RecordingRoute : public GorvaneLoadRoute {
 public:
  bool windowOpen = true;
  std::vector<int> queued;
  bool queueLoad(int cab) override {
    if (!windowOpen) return false;
    queued.push_back(cab);
    return true;
  }
};

TEST_F(GorvaneDialog, LoadParametersNeverOpenTheDialogThemselves) {
  dialog.answer = writeMono("never.wav", 44100, asFloats(gt::cabinetImpulse(256, 14)));
  // Without an editor there is no thread that may open the dialog.
  g->setParameter(gt::gp::kLoad1, 1.0f);
  g->setParameter(gt::gp::kLoad2, 1.0f);
  EXPECT_TRUE(dialog.requests.empty());

  // With one, the request goes to its next idle; the release (≤ 0.5) and
  // a closed window ask nothing.
  RecordingRoute route;
  g->attachLoadRoute(&route);
  g->setParameter(gt::gp::kLoad2, 1.0f);
  g->setParameter(gt::gp::kLoad2, 0.5f);
  g->setParameter(gt::gp::kLoad1, 0.7f);
  route.windowOpen = false;
  g->setParameter(gt::gp::kLoad1, 1.0f);
  EXPECT_EQ(route.queued, (std::vector<int>{1, 0}));
  EXPECT_TRUE(dialog.requests.empty());
  EXPECT_STREQ(g->program(0).cabName[0], "Empty");
  g->attachLoadRoute(nullptr);
}

}  // namespace
