// A minimal LV2 host for running third-party plug-ins as black-box peers in
// benchmarks. Benchmark dependency only (lilv); the plug-ins never link it.
//
// Usage:
//   if (!Lv2PeerHost::available(uri)) skip;
//   Lv2PeerHost peer(uri, 44100.0, 64);        // throws std::runtime_error
//   peer.setControl("buffered", 0.0f);         // by port symbol
//   peer.restoreStatePath(key, "/abs/ir.wav"); // through the state interface
//   peer.patchSetPath(property, "/abs/ir.wav");// patch:Set on the atom input
//   peer.settle(64);                           // lets scheduled work finish
//   peer.run(inputs, outputs);                 // one block of blockLength
//   peer.process(inputs, outputs, frames);     // any length, in blocks
//
// Audio: inputs[c] for c < audioInputs(), outputs[c] for c < audioOutputs(),
// float arrays (inputs may be null pointers for silence). Control ports
// start at their defaults; control outputs are connected to scratch. Atom
// input ports receive the messages queued by patchSetPath at the next run;
// atom outputs are drained and ignored.
//
// Features offered: urid:map/unmap, options (sample rate, block lengths),
// buf-size bounded/fixed block length, worker:schedule (run synchronously
// inside the call that schedules it, responses delivered after the next
// run), state:mapPath and state:freePath, log:log (silent). Not thread-safe:
// one thread drives an instance.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Lv2PeerHost {
 public:
  // Whether an installed bundle provides the plug-in uri.
  static bool available(const std::string& uri);

  // Instantiates and activates uri at the rate, with host blocks of
  // blockLength frames. Throws std::runtime_error naming what failed.
  Lv2PeerHost(const std::string& uri, double sampleRate, int blockLength);
  ~Lv2PeerHost();
  Lv2PeerHost(const Lv2PeerHost&) = delete;
  Lv2PeerHost& operator=(const Lv2PeerHost&) = delete;

  int audioInputs() const;
  int audioOutputs() const;
  int blockLength() const;

  // Sets the control input with this symbol; false if there is none.
  bool setControl(const std::string& symbol, float value);
  // Value of a control port (input or output) by symbol; NaN if none.
  float control(const std::string& symbol) const;

  // Calls the state interface's restore with one property: key (a URI)
  // holding an atom:Path. False if the plug-in has no state interface or
  // reports failure.
  bool restoreStatePath(const std::string& keyUri, const std::string& path);
  // The properties the plug-in reports as patch:writable (URIs).
  std::vector<std::string> writableProperties() const;
  // Queues a patch:Set of property (a URI) to an atom:Path value on the
  // first atom input port; sent at the next run. False without such port.
  bool patchSetPath(const std::string& propertyUri, const std::string& path);

  // Runs blocks of silence so that scheduled work (file loads) finishes.
  void settle(int blocks);
  // One block of blockLength frames.
  void run(const float* const* inputs, float* const* outputs);
  // frames frames in blocks of blockLength (the last one shorter).
  void process(const float* const* inputs, float* const* outputs, long frames);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
