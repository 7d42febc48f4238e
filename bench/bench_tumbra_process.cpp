// Cost of Tumbra's processReplacing for one second of stereo audio at
// 44.1 kHz, six enabled slots with 1024-sample impulses, at B = 64 and 512,
// side by side with the floor the algorithm sets: the same transforms
// (2 forward and 6 inverse of N = 2048 per block) done by FFTW. The parts
// (our transforms, spectrum products, filter sections, the per-frame loop)
// are measured alone to show where the time goes. The summary at the end
// prints the ratios and the real-time factor from this run (medians with
// --benchmark_repetitions, which a shared machine needs).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/lv2_peer_host.h"
#include "bench/median_reporter.h"
#include "bench/tumbra_bench_support.h"
#include "core/biquad.h"
#include "core/cab_slot.h"
#include "core/real_fft.h"
#include "core/frequency_delay_line.h"

namespace {

using namespace tumbra_bench;
constexpr int kRate = 44100;  // one second
constexpr int kN = 2048;
constexpr int kHostChunk = 512;
constexpr int kForwardPerBlock = 2;
constexpr int kInversePerBlock = 6;

int blocksPerSecond(int b) { return (kRate + b - 1) / b; }

std::vector<float> noise(int frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-0.5f, 0.5f);
  std::vector<float> v(static_cast<std::size_t>(frames));
  for (float& x : v) x = u(rng);
  return v;
}

std::vector<double> randomSpectrum(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(kN);
  for (double& x : v) x = u(rng);
  return v;
}

// Both sections on (high-pass near 100 Hz, low-pass near 6.5 kHz), as a
// program with its filters in use.
void BM_TumbraProcess(benchmark::State& state) {
  const int b = static_cast<int>(state.range(0));
  auto t = std::make_unique<BenchTumbra>(b, 0.1f, 0.5f);
  std::vector<float> l = noise(kRate, 1), r = noise(kRate, 2), ol(kRate), orr(kRate);
  run(*t, l, r, ol, orr, kHostChunk);  // the reload, and the slots filled
  for (auto _ : state) {
    run(*t, l, r, ol, orr, kHostChunk);
    benchmark::DoNotOptimize(ol.data());
  }
}

// All slots disabled: what remains is the per-frame work (smoothing, route,
// delay steps, mix) of every frame.
void BM_TumbraFrameLoopOnly(benchmark::State& state) {
  auto t = std::make_unique<BenchTumbra>(64, 0.1f, 0.5f);
  t->disableAll();
  std::vector<float> l = noise(kRate, 1), r = noise(kRate, 2), ol(kRate), orr(kRate);
  run(*t, l, r, ol, orr, kHostChunk);
  for (auto _ : state) {
    run(*t, l, r, ol, orr, kHostChunk);
    benchmark::DoNotOptimize(ol.data());
  }
}

void BM_FftwFloor(benchmark::State& state) {
  const int blocks = blocksPerSecond(static_cast<int>(state.range(0)));
  double* time = fftw_alloc_real(kN);
  fftw_complex* spectrum = fftw_alloc_complex(kN / 2 + 1);
  fftw_plan forward = fftw_plan_dft_r2c_1d(kN, time, spectrum, FFTW_MEASURE);
  fftw_plan inverse = fftw_plan_dft_c2r_1d(kN, spectrum, time, FFTW_MEASURE);
  for (int i = 0; i < kN; ++i) time[i] = std::sin(0.01 * i);
  for (auto _ : state) {
    for (int blk = 0; blk < blocks; ++blk) {
      for (int f = 0; f < kForwardPerBlock; ++f) fftw_execute(forward);
      // c2r overwrites its input; the cost does not depend on the values.
      for (int i = 0; i < kInversePerBlock; ++i) fftw_execute(inverse);
      benchmark::DoNotOptimize(time[0]);
    }
  }
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
  fftw_free(time);
  fftw_free(spectrum);
}

void BM_OurTransforms(benchmark::State& state) {
  const int blocks = blocksPerSecond(static_cast<int>(state.range(0)));
  RealFft2048 fft;
  std::vector<double> in = randomSpectrum(3), out(kN), back(kN);
  for (auto _ : state) {
    for (int blk = 0; blk < blocks; ++blk) {
      for (int f = 0; f < kForwardPerBlock; ++f) fft.forward(in.data(), out.data());
      for (int i = 0; i < kInversePerBlock; ++i) {
        fft.inverse(out.data(), back.data());
        fft.rescale(back.data());
      }
      benchmark::DoNotOptimize(back.data());
    }
  }
}

void BM_SpectrumProducts(benchmark::State& state) {
  const int blocks = blocksPerSecond(static_cast<int>(state.range(0)));
  std::vector<double> x = randomSpectrum(4), h = randomSpectrum(5), y(kN);
  for (auto _ : state) {
    for (int blk = 0; blk < blocks; ++blk) {
      for (int i = 0; i < kInversePerBlock; ++i) multiplyPackedSpectra(x.data(), h.data(), y.data(), kN);
      benchmark::DoNotOptimize(y.data());
    }
  }
}

// Six slots × one second of samples through the low-pass then the
// high-pass at a steady cut-off: the same count at every B.
void BM_FilterSections(benchmark::State& state) {
  Biquad low[6] = {}, high[6] = {};
  std::vector<double> samples(kRate);
  for (int i = 0; i < kRate; ++i) samples[i] = std::sin(0.03 * i);
  for (auto _ : state) {
    for (int k = 0; k < 6; ++k) {
      for (int i = 0; i < kRate; ++i) {
        double y = samples[i];
        BiquadLowPass::process(6500.0, kCabFilterQ, kRate, low[k], &y);
        BiquadHighPass::process(109.0, kCabFilterQ, kRate, high[k], &y);
        benchmark::DoNotOptimize(y);
      }
    }
  }
}

// --- Side by side with two zero-latency convolvers, hosted through LV2:
// 1, 2 and 6 convolutions of the 1024-sample impulses of the slots, host
// block = B, one second of audio rounded up to whole blocks. Tumbra runs
// its first 1, 2 or 6 slots with the sections off (the peers filter
// nothing); a peer runs its mono form for 1, its stereo form (one impulse
// per channel) for 2, and three stereo instances for 6.

constexpr const char* kX42Mono = "http://gareus.org/oss/lv2/zeroconvolv#CfgMono";
constexpr const char* kX42Stereo = "http://gareus.org/oss/lv2/zeroconvolv#CfgStereo";
constexpr const char* kX42Impulse = "http://gareus.org/oss/lv2/zeroconvolv#ir";
constexpr const char* kLspMono = "http://lsp-plug.in/plugins/lv2/impulse_responses_mono";
constexpr const char* kLspStereo = "http://lsp-plug.in/plugins/lv2/impulse_responses_stereo";

int peerFrames(int b) { return blocksPerSecond(b) * b; }

std::string tempPath(const std::string& what) {
  return "/tmp/tumbra_peer_" + std::to_string(::getpid()) + "_" + what + ".wav";
}

// Sets the file property the plug-in reports under the name ending in
// suffix ("#ifn"). Its metadata writes these URIs without the plug-in's
// own path ("<site>//ports#ifn") while the plug-in answers to
// "<plug-in URI>/ports#ifn": both are sent, the unknown one is ignored.
bool setReportedFile(Lv2PeerHost& peer, const std::string& pluginUri, const std::string& suffix,
                     const std::string& path) {
  for (const std::string& uri : peer.writableProperties()) {
    if (uri.size() < suffix.size() || uri.compare(uri.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::size_t ports = uri.rfind("/ports#");
    if (ports == std::string::npos) return peer.patchSetPath(uri, path);
    return peer.patchSetPath(uri, path) && peer.patchSetPath(pluginUri + uri.substr(ports), path);
  }
  return false;
}

// Some peers print their set-up to standard output; the table goes there.
class QuietStdout {
 public:
  QuietStdout() : saved_(::dup(1)) {
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::close(null);
    }
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      ::dup2(saved_, 1);
      ::close(saved_);
    }
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

enum class Peer { X42, Lsp };

// Instances for `slots` convolutions; impulses k, k + 1 on left and right.
class PeerSet {
 public:
  PeerSet(Peer kind, int b, int slots) : b_(b) {
    const QuietStdout quiet;
    const bool mono = slots == 1;
    const int instances = mono ? 1 : slots / 2;
    for (int i = 0; i < instances; ++i) {
      const int k = 2 * i;
      const char* uri = kind == Peer::X42 ? (mono ? kX42Mono : kX42Stereo) : (mono ? kLspMono : kLspStereo);
      if (!Lv2PeerHost::available(uri)) throw std::runtime_error(std::string("not installed: ") + uri);
      auto peer = std::make_unique<Lv2PeerHost>(uri, kRate, b);
      const std::string left = tempPath(std::to_string(k)), right = tempPath(std::to_string(k + 1));
      const std::string both = tempPath(std::to_string(k) + "_" + std::to_string(k + 1));
      writeFloatWav(left, benchImpulse(k), kRate);
      writeFloatWav(right, benchImpulse(k + 1), kRate);
      writeFloatWav(both, {benchImpulse(k), benchImpulse(k + 1)}, kRate);
      bool ok = true;
      if (kind == Peer::X42) {
        ok = peer->setControl("buffered", 0.0f) && peer->restoreStatePath(kX42Impulse, mono ? left : both);
      } else {
        peer->setControl("dry", 0.0f);
        if (mono) {
          ok = peer->setControl("cs", 1.0f) && setReportedFile(*peer, uri, "#ifn", left);
        } else {
          // Left from file 1, right from file 2 (each a mono file).
          ok = peer->setControl("cs_l", 1.0f) && peer->setControl("cs_r", 3.0f) &&
               setReportedFile(*peer, uri, "#ifn0", left) && setReportedFile(*peer, uri, "#ifn1", right);
        }
      }
      peer->settle(4 * blocksPerSecond(b) / 10);  // file loads finish
      std::remove(left.c_str());
      std::remove(right.c_str());
      std::remove(both.c_str());
      if (!ok) throw std::runtime_error("impulse not accepted");
      peers_.push_back(std::move(peer));
    }
  }

  // Whether a unit impulse comes out as the loaded impulses, at zero
  // latency: sample n equals h[n] on every output (float files).
  bool convolvesTheImpulses() {
    const int frames = ((2048 + b_ - 1) / b_) * b_;
    std::vector<float> in(static_cast<std::size_t>(frames), 0.0f), outL(in.size()), outR(in.size());
    in[0] = 1.0f;
    for (std::size_t i = 0; i < peers_.size(); ++i) {
      const float* ins[2] = {in.data(), in.data()};
      float* outs[2] = {outL.data(), outR.data()};
      peers_[i]->process(ins, outs, frames);
      for (int c = 0; c < peers_[i]->audioOutputs(); ++c) {
        const std::vector<float> h = benchImpulse(static_cast<int>(2 * i) + c);
        const std::vector<float>& out = c == 0 ? outL : outR;
        for (int n = 0; n < 1024; ++n) {
          if (std::fabs(out[static_cast<std::size_t>(n)] - h[static_cast<std::size_t>(n)]) > 1e-4f) return false;
        }
      }
    }
    return true;
  }

  void run(const std::vector<float>& l, const std::vector<float>& r, std::vector<float>& ol, std::vector<float>& orr) {
    const int frames = static_cast<int>(l.size());
    for (int pos = 0; pos < frames; pos += b_) {
      const float* ins[2] = {l.data() + pos, r.data() + pos};
      float* outs[2] = {ol.data() + pos, orr.data() + pos};
      for (auto& p : peers_) p->run(ins, outs);
    }
  }

 private:
  int b_;
  std::vector<std::unique_ptr<Lv2PeerHost>> peers_;
};

void BM_TumbraSlots(benchmark::State& state) {
  const int b = static_cast<int>(state.range(0)), slots = static_cast<int>(state.range(1));
  auto t = std::make_unique<BenchTumbra>(b, 0.0f, 1.0f, slots);
  const int frames = peerFrames(b);
  std::vector<float> l = noise(frames, 1), r = noise(frames, 2), ol(frames), orr(frames);
  run(*t, l, r, ol, orr, b);
  for (auto _ : state) {
    run(*t, l, r, ol, orr, b);
    benchmark::DoNotOptimize(ol.data());
  }
}

template <Peer kind>
void BM_Peer(benchmark::State& state) {
  const int b = static_cast<int>(state.range(0)), slots = static_cast<int>(state.range(1));
  std::unique_ptr<PeerSet> peers;
  try {
    peers = std::make_unique<PeerSet>(kind, b, slots);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (!peers->convolvesTheImpulses()) {
    state.SkipWithError("the peer does not convolve with the loaded impulses at zero latency");
    return;
  }
  const int frames = peerFrames(b);
  std::vector<float> l = noise(frames, 1), r = noise(frames, 2), ol(frames), orr(frames);
  peers->run(l, r, ol, orr);
  for (auto _ : state) {
    peers->run(l, r, ol, orr);
    benchmark::DoNotOptimize(ol.data());
  }
}

void peerArgs(benchmark::internal::Benchmark* bm) {
  for (int b : {64, 128, 256, 512}) {
    for (int slots : {1, 2, 6}) bm->Args({b, slots});
  }
}

// --- The block step alone (no frame loop), both forms of CabSlot for one
// second of blocks: slots on alternating channels, 1024-sample impulses,
// sections off, N = 2048. Also at Gorvane's block lengths 200 and 400.
struct BlockStepBench {
  BlockStepBench(int b, int slots) : b(b), slots(slots) {
    for (auto& c : block) c.assign(kN, 0.0);
    for (auto& c : transformed) c.assign(kN, 0.0);
    for (int c = 0; c < 2; ++c) line[c].allocate(kN);
    for (int k = 0; k < slots; ++k) {
      slot[k].allocate(kN, 220);
      slot[k].enabled = 1;
      slot[k].highPassOn = 0;
      slot[k].lowPassOn = 0;
      const std::vector<float> h = benchImpulse(k);
      std::vector<double> padded(kN, 0.0);
      std::copy(h.begin(), h.end(), padded.begin());
      prepare.forward(padded.data(), slot[k].impulseSpectrum());
      slot[k].clear();
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (auto& c : block) std::generate(c.begin(), c.begin() + b, [&] { return u(rng); });
  }
  int channels() const { return slots > 1 ? 2 : 1; }
  void nPoint() {
    for (int c = 0; c < channels(); ++c) {
      fft.forward(block[c].data(), transformed[c].data());
      for (int k = c; k < slots; k += 2) slot[k].processBlock(transformed[c].data(), b, kN, kRate, fft);
    }
  }
  void partitioned() {
    for (int c = 0; c < channels(); ++c) {
      line[c].push(block[c].data(), b);
      for (int k = c; k < slots; k += 2) slot[k].processBlock(line[c], kRate);
    }
  }
  int b, slots;
  RealFft2048 fft, prepare;
  std::vector<double> block[2], transformed[2];
  FrequencyDelayLine line[2];
  CabSlot slot[6];
};

template <bool Partitioned>
void BM_BlockStep(benchmark::State& state) {
  const int b = static_cast<int>(state.range(0)), slots = static_cast<int>(state.range(1));
  auto s = std::make_unique<BlockStepBench>(b, slots);
  const int blocks = blocksPerSecond(b);
  auto second = [&] {
    for (int i = 0; i < blocks; ++i) Partitioned ? s->partitioned() : s->nPoint();
  };
  second();
  for (auto _ : state) {
    second();
    benchmark::DoNotOptimize(s->slot[0].output());
  }
}

void blockStepArgs(benchmark::internal::Benchmark* bm) {
  for (int b : {64, 128, 200, 256, 400, 512}) {
    for (int slots : {1, 2, 6}) bm->Args({b, slots});
  }
}

BENCHMARK_TEMPLATE(BM_BlockStep, false)->Name("BM_BlockStepNPoint")->Apply(blockStepArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BlockStep, true)->Name("BM_BlockStepPartitioned")->Apply(blockStepArgs)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TumbraSlots)->Apply(peerArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Peer, Peer::X42)->Name("BM_PeerX42")->Apply(peerArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Peer, Peer::Lsp)->Name("BM_PeerLsp")->Apply(peerArgs)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TumbraProcess)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwFloor)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurTransforms)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumProducts)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterSections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TumbraFrameLoopOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Seconds per iteration = per second of audio.
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& s = reporter.seconds;
  auto ms = [&](const std::string& name) { return s.count(name) ? s[name] * 1e3 : NAN; };
  std::printf("\nOne second of stereo audio at 44.1 kHz, six slots, 1024-sample impulses:\n");
  for (int b : {64, 512}) {
    char argText[16];
    std::snprintf(argText, sizeof argText, "/%d", b);
    const std::string arg = argText;
    const double tumbra = ms("BM_TumbraProcess" + arg), floor = ms("BM_FftwFloor" + arg);
    std::printf("  B = %3d: processReplacing %.2f ms, FFTW floor %.2f ms, ratio %.2f, real-time factor %.0f\n", b,
                tumbra, floor, tumbra / floor, 1e3 / tumbra);
    std::printf("           parts: our transforms %.2f ms, products %.2f ms, filter sections %.2f ms, "
                "frame loop %.2f ms\n",
                ms("BM_OurTransforms" + arg), ms("BM_SpectrumProducts" + arg), ms("BM_FilterSections"),
                ms("BM_TumbraFrameLoopOnly"));
  }
  std::printf("\nOne second of audio at 44.1 kHz, 1024-sample impulses, host block = B, ms "
              "(Tumbra sections off; peers at zero latency):\n");
  std::printf("  %4s %5s %9s %9s %9s %16s\n", "B", "slots", "Tumbra", "x42", "LSP", "Tumbra/faster");
  for (int b : {64, 128, 256, 512}) {
    for (int slots : {1, 2, 6}) {
      char argText[32];
      std::snprintf(argText, sizeof argText, "/%d/%d", b, slots);
      const std::string arg = argText;
      const double tumbra = ms("BM_TumbraSlots" + arg), x42 = ms("BM_PeerX42" + arg), lsp = ms("BM_PeerLsp" + arg);
      const double faster = std::isnan(x42) ? lsp : std::isnan(lsp) ? x42 : std::min(x42, lsp);
      std::printf("  %4d %5d %9.2f %9.2f %9.2f %16.2f\n", b, slots, tumbra, x42, lsp, tumbra / faster);
    }
  }
  std::printf("\nThe block step alone, N = 2048, one second of blocks, ms:\n");
  std::printf("  %4s %5s %9s %12s %7s\n", "B", "slots", "N-point", "partitioned", "ratio");
  for (int b : {64, 128, 200, 256, 400, 512}) {
    for (int slots : {1, 2, 6}) {
      char argText[32];
      std::snprintf(argText, sizeof argText, "/%d/%d", b, slots);
      const double whole = ms(std::string("BM_BlockStepNPoint") + argText);
      const double parts = ms(std::string("BM_BlockStepPartitioned") + argText);
      std::printf("  %4d %5d %9.2f %12.2f %7.2f\n", b, slots, whole, parts, parts / whole);
    }
  }
  benchmark::Shutdown();
  return 0;
}
