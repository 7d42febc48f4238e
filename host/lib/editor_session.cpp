/*
 * Runs a plug-in for the sake of its editor: load() opens the library, creates the effect and
 * opens it, and the destructor undoes this in reverse. Nearly everything goes through the effect's
 * dispatcher, and editorOpen_ keeps editor open, idle and close calls paired. Callers set chunk
 * and parameters, open the editor, idle it, take snapshots while it is open, then close it.
 */
#include "host/lib/editor_session.h"

#include "platform/vst2/editor_extension.h"

std::unique_ptr<EditorSession> EditorSession::load(const std::string& path, std::string& error) {
  auto library = PluginLibrary::open(path, error);
  if (!library) return nullptr;
  auto host = std::make_unique<HostCallback>();
  AEffect* effect = host->createThrough(library->entry());
  // Checked before a session exists, because the session's destructor calls the dispatcher
  // unconditionally.
  if (!effect || effect->magic != kEffectMagic || !effect->dispatcher) {
    error = "plug-in " + path + " returned no valid descriptor";
    return nullptr;
  }
  // From here the session owns everything, so the return for a missing editor below also sends
  // effClose to match effOpen.
  std::unique_ptr<EditorSession> session(new EditorSession(std::move(library), std::move(host), effect));
  session->dispatch(effOpen);
  if (!(effect->flags & effFlagsHasEditor)) {
    error = "plug-in " + path + " has no editor";
    return nullptr;
  }
  return session;
}

// Takes over the library and host. Members are destroyed in reverse order of declaration, so the
// library goes last, after the host callback.
EditorSession::EditorSession(std::unique_ptr<PluginLibrary> library, std::unique_ptr<HostCallback> host,
                             AEffect* effect)
    : library_(std::move(library)), host_(std::move(host)), effect_(effect) {}

// The editor must close while the effect still lives. The descriptor stays bound during effClose
// so that callbacks made from it still reach host_.
EditorSession::~EditorSession() {
  closeEditor();
  dispatch(effClose);  // ends the effect's life
  host_->bind(nullptr);
}

VstIntPtr EditorSession::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, 0.0f);
}

void EditorSession::setParameter(std::int32_t index, float value) {
  if (effect_->setParameter) effect_->setParameter(effect_, index, value);
}

bool EditorSession::setChunk(std::vector<std::uint8_t>& data, bool preset) {
  // An empty image is refused without asking the plug-in.
  if (data.empty()) return false;
  return dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(data.size()), data.data()) == 1;
}

std::string EditorSession::effectName() const {
  // One byte beyond the interface's limit, zeroed so that an unanswered request gives an empty
  // name.
  char name[kVstMaxEffectNameLen + 1] = {0};
  effect_->dispatcher(effect_, effGetEffectName, 0, 0, name, 0.0f);
  name[kVstMaxEffectNameLen] = 0;
  return name;
}

bool EditorSession::editorSize(int& width, int& height) {
  ERect* r = nullptr;
  // The plug-in supplies a pointer to its own rectangle, which is read here and not freed.
  if (!dispatch(effEditGetRect, 0, 0, &r) || !r) return false;
  width = r->right - r->left;
  height = r->bottom - r->top;
  return width > 0 && height > 0;
}

bool EditorSession::openEditor(void* parent) {
  if (editorOpen_) return true;
  editorOpen_ = dispatch(effEditOpen, 0, 0, parent) != 0;
  return editorOpen_;
}

void EditorSession::idle() {
  if (editorOpen_) dispatch(effEditIdle);
}

void EditorSession::closeEditor() {
  if (!editorOpen_) return;
  dispatch(effEditClose);
  editorOpen_ = false;
}

bool EditorSession::snapshot(int& width, int& height, std::vector<std::uint32_t>& pixels) {
  // Two requests: the first, with no pixel buffer, learns the size; the second fills a buffer of
  // that size. Capacity counts pixels, not bytes, so 640 by 480 gives 307200.
  EditorSnapshot shot{0, 0, nullptr, 0};
  dispatch(effVendorSpecific, kEditorExtensionMagic, kEditorSnapshot, &shot);
  if (shot.width <= 0 || shot.height <= 0) return false;
  pixels.assign(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height), 0);
  shot.pixels = pixels.data();
  shot.capacity = static_cast<VstInt32>(pixels.size());
  if (dispatch(effVendorSpecific, kEditorExtensionMagic, kEditorSnapshot, &shot) != 1) return false;
  width = shot.width;
  height = shot.height;
  return true;
}
