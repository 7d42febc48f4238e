/*
 * Links a plug-in window's controls to its effect in both directions. A control the user moves
 * reaches the effect through valueChanged; a parameter set elsewhere comes in through setParameter
 * and post, which refresh the control directly on the UI thread or queue the change for idle. Both
 * paths rely on open having recorded the UI thread and on the tag table that bindControl fills and
 * close empties.
 */
#include "core/sd_editor_base.h"

#include "platform/gui/knob_mode.h"
#include "platform/vst2/audio_effect.h"

namespace {

// Every parameter and every tag coalesces; only what lies past both (the
// editors' own work) keeps its order.
std::size_t refreshedIndices(AudioEffect* effect, VstInt32 tagBound) {
  const VstInt32 params = effect ? effect->getAeffect()->numParams : 0;
  // The larger range wins: 10 parameters with tagBound 12 give 13 indices, 20 parameters give 20.
  // With no effect and tagBound -1 the result is 0, so every post becomes an ordered action.
  const VstInt32 top = params > tagBound + 1 ? params : tagBound + 1;
  return top > 0 ? static_cast<std::size_t>(top) : 0;
}

}  // namespace

SDEditorBase::SDEditorBase(AudioEffect* effect, VstInt32 bound)
    : AEffGUIEditor(effect), tagBound(bound), controls_(bound >= 0 ? static_cast<std::size_t>(bound) + 1 : 0),
      refreshes_(refreshedIndices(effect, bound)) {
  // Linear from the start: many hosts never send the knob-mode request.
  setGlobalKnobMode(kLinearMode);
  background = new CBitmap(kBackgroundId);
  rect.top = 0;
  rect.left = 0;
  rect.bottom = static_cast<VstInt16>(background->getHeight());
  rect.right = static_cast<VstInt16>(background->getWidth());
}

SDEditorBase::~SDEditorBase() {
  // The frame's controls point at this editor as their listener: they go
  // first.
  if (frame) SDEditorBase::close();
  if (background) background->forget();
  background = nullptr;
}

bool SDEditorBase::open(void* ptr) {
  uiThread_.store(std::this_thread::get_id(), std::memory_order_release);
  drainRefreshes(false);  // whatever a closed window left queued is stale
  return AEffGUIEditor::open(ptr);
}

void SDEditorBase::close() {
  AEffGUIEditor::close();
  // The slots are nulled but kept, so the table still fits tags 0..tagBound when the window opens
  // again.
  for (CControl*& c : controls_) c = nullptr;
  clearControls();
  drainRefreshes(false);
}

void SDEditorBase::idle() {
  drainRefreshes(true);
  AEffGUIEditor::idle();
}

bool SDEditorBase::setKnobMode(VstInt32 /*mode*/) {
  setGlobalKnobMode(kLinearMode);
  return true;
}

void SDEditorBase::valueChanged(CDrawContext* /*context*/, CControl* control) {
  if (!control) return;
  long tag = control->getTag();
  if (tag < 0 || tag > tagBound) return;
  if (effect) effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
  control->setDirty(true);
}

bool SDEditorBase::onUiThread() const {
  return uiThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void SDEditorBase::setParameter(VstInt32 index, float value) {
  if (index < 0) return;
  noteParameter(index, value);
  post(index, value);
}

void SDEditorBase::post(VstInt32 index, float value) {
  if (!frame) return;
  // A direct refresh can overtake queued ones for the same index. The default refreshParameter
  // tolerates this because it ignores the passed value and reads the effect's current one.
  if (onUiThread()) {
    refreshParameter(index, value);
    return;
  }
  refreshes_.post(index, value);
}

void SDEditorBase::postToIdle(VstInt32 index, float value) {
  if (frame) refreshes_.post(index, value);
}

void SDEditorBase::drainRefreshes(bool apply) {
  refreshes_.drain([this, apply](VstInt32 index, float value) {
    // The frame is tested per item, so if one refresh closes the window, the rest are discarded.
    if (apply && frame) refreshParameter(index, value);
  });
}

void SDEditorBase::refreshParameter(VstInt32 index, float /*value*/) {
  CControl* c = controlForTag(index);
  if (c && effect) c->setValue(effect->getParameter(index));
}

void SDEditorBase::bindControl(VstInt32 tag, CControl* control) {
  if (tag >= 0 && tag <= tagBound) controls_[static_cast<std::size_t>(tag)] = control;
}

CControl* SDEditorBase::controlForTag(VstInt32 tag) const {
  return (tag >= 0 && tag <= tagBound) ? controls_[static_cast<std::size_t>(tag)] : nullptr;
}
