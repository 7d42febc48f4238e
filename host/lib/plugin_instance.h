// One plug-in, loaded and created: wraps the descriptor the entry returned
// and speaks to it only through the binary interface.
//
// Threads: process() belongs to one audio thread; setParameter and
// getParameter may be called from another thread at the same time, as the
// interface allows. Everything else must come from one control thread, and
// never while process() runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lib/host_callback.h"
#include "host/lib/plugin_library.h"
#include "platform/vst2/vst_abi.h"

// "QWX2" for the packed code; bytes that are not printable ASCII make the
// whole code print as hex ("0x00000001") instead.
std::string fourCharText(std::int32_t code);

// "HasEditor CanReplacing ..." for the bits that have names, then any other
// bits as hex.
std::string flagNames(std::int32_t flags);

class PluginInstance {
 public:
  // Loads the library, calls its entry with the host callback and checks
  // the descriptor (not null, right magic number, has a dispatcher). Does
  // not send effOpen. Returns null and fills `error` on failure.
  static std::unique_ptr<PluginInstance> load(const std::string& path, std::string& error);

  // Suspends and closes the plug-in if that has not happened, then unloads.
  ~PluginInstance();

  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  // effOpen. Call once, before anything else but the descriptor queries.
  void open();
  // Suspends if resumed, then effClose, which ends the plug-in's life: all
  // later calls are ignored or answer their empty value.
  void close();
  bool isClosed() const { return effect_ == nullptr; }

  // Only while suspended, as the interface requires.
  void setSampleRate(float rate);
  void setBlockSize(std::int32_t frames);
  // effMainsChanged 1 / 0. Processing is allowed only while resumed.
  void resume();
  void suspend();
  bool isResumed() const { return resumed_; }

  // Through the descriptor's function pointers; values are 0..1 by
  // convention, not clamped here.
  void setParameter(std::int32_t index, float value);
  float getParameter(std::int32_t index) const;
  std::string parameterName(std::int32_t index) const;
  std::string parameterDisplay(std::int32_t index) const;
  std::string parameterLabel(std::int32_t index) const;

  // Copies of the plug-in's state: the current program (preset) or all of
  // them (bank). Empty when the plug-in has no chunk to give.
  std::vector<std::uint8_t> getChunk(bool preset) const;
  // True when the plug-in accepted the chunk.
  bool setChunk(const std::vector<std::uint8_t>& data, bool preset);

  void setProgram(std::int32_t program);
  std::int32_t getProgram() const;
  // effGetProgramNameIndexed; nullopt when the plug-in does not answer.
  std::optional<std::string> programName(std::int32_t program) const;

  std::string effectName() const;
  std::string vendor() const;
  std::string product() const;
  std::int32_t vendorVersion() const;
  std::int32_t uniqueId() const;
  std::int32_t flags() const;
  std::int32_t numInputs() const;
  std::int32_t numOutputs() const;
  std::int32_t numParameters() const;
  std::int32_t numPrograms() const;
  std::int32_t initialDelay() const;
  // effCanDo: 1 yes, -1 no, 0 don't know.
  std::int32_t canDo(const std::string& what) const;

  // processReplacing with numInputs() input and numOutputs() output
  // channels of `frames` samples each. False (and nothing processed) when
  // the plug-in cannot replace, is not resumed, or is closed. Audio thread.
  bool process(float** inputs, float** outputs, std::int32_t frames);

  // What the host callback recorded for this plug-in.
  const HostCallback& host() const { return *host_; }
  HostCallback& host() { return *host_; }
  const std::string& entryName() const { return library_->entryName(); }

 private:
  PluginInstance(std::unique_ptr<PluginLibrary> library, std::unique_ptr<HostCallback> host, AEffect* effect);

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) const;
  std::string text(VstInt32 opcode, VstInt32 index, VstIntPtr value = 0) const;

  // Declared in this order so the library outlives the callback registry
  // entry and the descriptor.
  std::unique_ptr<PluginLibrary> library_;
  std::unique_ptr<HostCallback> host_;
  AEffect* effect_;
  bool resumed_ = false;
};
