// A plug-in's shared library and its entry point. This is the only part of
// the host that knows how the operating system loads code.
#pragma once

#include <memory>
#include <string>

#include "platform/vst2/vst_abi.h"

using VstPluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback audioMaster);

class PluginLibrary {
 public:
  // Loads the library and resolves `VSTPluginMain`, else `main`. Returns null
  // and fills `error` when either fails. Any thread.
  static std::unique_ptr<PluginLibrary> open(const std::string& path, std::string& error);

  // Releases the library (its code stays mapped): every descriptor it
  // handed out must be closed first.
  ~PluginLibrary();

  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  VstPluginEntry entry() const { return entry_; }
  // "VSTPluginMain" or "main": which name the entry was found under.
  const std::string& entryName() const { return entryName_; }
  const std::string& path() const { return path_; }

 private:
  PluginLibrary(void* handle, VstPluginEntry entry, std::string entryName, std::string path);

  void* handle_;
  VstPluginEntry entry_;
  std::string entryName_;
  std::string path_;
};
