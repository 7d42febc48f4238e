#include "host/lib/plugin_library.h"

#include <dlfcn.h>

#include <cstring>
#include <utility>

namespace {

// dlsym hands back a data pointer; the entry is a function. POSIX guarantees
// the conversion works, the language only allows it through a copy.
VstPluginEntry asEntry(void* symbol) {
  VstPluginEntry entry = nullptr;
  static_assert(sizeof(entry) == sizeof(symbol));
  std::memcpy(&entry, &symbol, sizeof(entry));
  return entry;
}

}  // namespace

PluginLibrary::PluginLibrary(void* handle, VstPluginEntry entry, std::string entryName, std::string path)
    : handle_(handle), entry_(entry), entryName_(std::move(entryName)), path_(std::move(path)) {}

PluginLibrary::~PluginLibrary() {
  if (handle_) dlclose(handle_);
}

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no plug-in library given";
    return nullptr;
  }
  // RTLD_LOCAL keeps one plug-in's symbols from resolving another's; NOW
  // reports missing dependencies here rather than mid-render; NODELETE keeps
  // the code mapped after dlclose, because plug-ins may leave threads,
  // exit handlers or global state behind that still point into it.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load plug-in library " + path + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  for (const char* name : {"VSTPluginMain", "main"}) {
    dlerror();
    if (void* symbol = dlsym(handle, name)) {
      return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, asEntry(symbol), name, path));
    }
  }
  dlclose(handle);
  error = "plug-in library " + path + " has no entry point (neither VSTPluginMain nor main)";
  return nullptr;
}
