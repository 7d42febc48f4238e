// A plug-in loaded for its editor: opens the effect, applies parameter
// values and drives the editor through the dispatcher's editor opcodes and
// the snapshot request of platform/vst2/editor_extension.h. Never links the
// plug-in's code. One thread (the host's UI thread) uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/host_callback.h"
#include "host/lib/plugin_library.h"
#include "platform/vst2/vst_abi.h"

class EditorSession {
 public:
  // Loads the library, creates the effect and sends effOpen. Null with
  // error set when that fails or the plug-in has no editor.
  static std::unique_ptr<EditorSession> load(const std::string& path, std::string& error);
  // Closes the editor if open, then the effect.
  ~EditorSession();

  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  void setParameter(std::int32_t index, float value);
  // effSetChunk: true when the plug-in accepted the image.
  bool setChunk(std::vector<std::uint8_t>& data, bool preset);
  std::string effectName() const;

  // effEditGetRect: false when the plug-in gives no rectangle.
  bool editorSize(int& width, int& height);
  // effEditOpen with the parent window, or null for an offscreen editor.
  bool openEditor(void* parent);
  void idle();
  void closeEditor();
  bool isEditorOpen() const { return editorOpen_; }

  // What the open editor shows, 0xAARRGGBB row after row.
  bool snapshot(int& width, int& height, std::vector<std::uint32_t>& pixels);

  // The automation the plug-in reported so far.
  std::vector<AutomationEvent> automation() const { return host_->automation(); }

 private:
  EditorSession(std::unique_ptr<PluginLibrary> library, std::unique_ptr<HostCallback> host, AEffect* effect);
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr);

  std::unique_ptr<PluginLibrary> library_;
  std::unique_ptr<HostCallback> host_;
  AEffect* effect_;
  bool editorOpen_ = false;
};
