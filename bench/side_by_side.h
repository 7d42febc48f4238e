// What the side-by-side benchmarks share: one second of stereo audio at
// 44.1 kHz through a plug-in loaded from its shared library like a host does,
// and through the stereo amp peer hosted through LV2, on the same audio in the
// same host blocks; medians over interleaved repetitions and their ratio.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/lv2_peer_host.h"
#include "host/lib/plugin_library.h"
#include "host/lib/test_signal.h"

namespace side_by_side {

constexpr double kRate = 44100.0;
constexpr int kFrames = 44100;  // one second
constexpr int kBlock = 64;      // host block, both sides
constexpr const char* kPeerUri = "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST";

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double msSince(Clock::time_point s) {
  return std::chrono::duration<double, std::milli>(Clock::now() - s).count();
}

inline VstIntPtr VSTCALLBACK benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

struct Audio {
  std::vector<float> l, r;
};

inline Audio silentAudio() { return {std::vector<float>(kFrames, 0.0f), std::vector<float>(kFrames, 0.0f)}; }

inline Audio testAudio() {
  const AudioBuffer phrase = pluckedPhrase(kRate, 1.0);
  Audio a = silentAudio();
  for (int i = 0; i < kFrames; ++i) {
    a.l[i] = phrase.channels[0][i];
    a.r[i] = phrase.channels[1][i];
  }
  return a;
}

// Milliseconds for one pass of the audio through the plug-in in host blocks.
inline double timeEffect(AEffect* e, const Audio& in, Audio& out) {
  const auto start = Clock::now();
  for (int pos = 0; pos < kFrames; pos += kBlock) {
    const int n = std::min(kBlock, kFrames - pos);
    float* ins[2] = {const_cast<float*>(in.l.data()) + pos, const_cast<float*>(in.r.data()) + pos};
    float* outs[2] = {out.l.data() + pos, out.r.data() + pos};
    e->processReplacing(e, ins, outs, n);
  }
  return msSince(start);
}

inline double timePeer(Lv2PeerHost& peer, const Audio& in, Audio& out) {
  const float* ins[2] = {in.l.data(), in.r.data()};
  float* outs[2] = {out.l.data(), out.r.data()};
  const auto start = Clock::now();
  peer.process(ins, outs, kFrames);
  return msSince(start);
}

// The plug-in as the build leaves it: plugins/ beside the bench/ folder.
inline std::string pluginBesideBench(const char* file) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path().parent_path() / "plugins" / file).string();
}

// The plug-in's library, or null after saying why it would not load.
inline std::unique_ptr<PluginLibrary> openLibrary(const std::string& path) {
  std::string error;
  auto library = PluginLibrary::open(path, error);
  if (!library) std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
  return library;
}

// A fresh instance, opened at the bench's rate and block; the caller turns
// it on once it has set what it needs before.
inline AEffect* openEffect(const PluginLibrary& library) {
  AEffect* e = library.entry()(benchHost);
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
  return e;
}

// The peer with the given controls set and settled; null (and a note
// saying so) where it is not installed.
inline std::unique_ptr<Lv2PeerHost> openPeer(const char* pluginName,
                                             std::initializer_list<std::pair<const char*, float>> controls = {}) {
  if (!Lv2PeerHost::available(kPeerUri)) {
    std::printf("peer %s not installed: %s's figures only\n", kPeerUri, pluginName);
    return nullptr;
  }
  auto peer = std::make_unique<Lv2PeerHost>(kPeerUri, kRate, kBlock);
  for (const auto& [symbol, value] : controls) peer->setControl(symbol, value);
  peer->settle(16);
  return peer;
}

// "plug-in / peer" for a table cell: "-" without a peer (peerMs 0).
inline std::string ratioText(double ms, double peerMs) {
  if (peerMs <= 0.0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ms / peerMs);
  return text;
}

}  // namespace side_by_side
