// The part of every plug-in's editor that the plug-ins share: the
// background from bitmap 128 and the rectangle of its size, linear knobs
// whatever the host asks, control changes forwarded to the effect as
// automated parameter changes within the tag bound, and the hand-over of
// parameter refreshes to the UI thread.
//
// A plug-in's editor derives from this, builds its window in open (calling
// SDEditorBase::open first) and refreshes its controls in refreshParameter.
//
// Threads: the UI thread (the one that called open) runs everything except
// setParameter, which the effect calls from whatever thread sets a
// parameter, the audio thread included. Such a call only hands over (see
// core/ui_handover.h: refreshes coalesce per index, the editor's own work
// keeps its order); idle applies it. No call on a non-UI thread takes a
// lock or allocates.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/ui_handover.h"
#include "platform/gui/aeff_gui_editor.h"
#include "platform/gui/c_bitmap.h"
#include "platform/gui/c_control.h"
#include "platform/gui/c_control_listener.h"
#include "platform/vst2/audio_effect.h"

class SDEditorBase : public AEffGUIEditor, public CControlListener {
 public:
  static constexpr int kBackgroundId = 128;

  // tagBound: the highest tag forwarded to the effect.
  SDEditorBase(AudioEffect* effect, VstInt32 tagBound);
  // Closes a frame that is still open, then releases the background.
  ~SDEditorBase() override;

  // Records the UI thread and the parent window; the plug-in builds the rest.
  bool open(void* ptr) override;
  // Deletes the frame (and its controls) and clears every control reference.
  void close() override;
  // Applies queued refreshes, then lets the frame handle events and draw.
  void idle() override;
  // Always linear knobs; answers true.
  bool setKnobMode(VstInt32 mode) override;
  void valueChanged(CDrawContext* context, CControl* control) override;

  // Any thread. Nothing while no frame exists or for a negative index (no
  // control has one); at once on the UI thread, else on the next idle.
  void setParameter(VstInt32 index, float value) final;

  CBitmap* getBackground() const { return background; }
  VstInt32 getTagBound() const { return tagBound; }
  // Actions lost because the hand-over's tally of distinct actions was full.
  std::uint64_t droppedRefreshes() const { return refreshes_.dropped(); }
  bool onUiThread() const;

 protected:
  // UI thread, frame open. The default sets the control bound to index from
  // the effect's getParameter(index); value is what the effect passed.
  virtual void refreshParameter(VstInt32 index, float value);
  // Clears the plug-in's own control references; called by close.
  virtual void clearControls() {}
  // setParameter for any index: negative ones carry the plug-in's own work
  // to the UI thread, out of reach of the effect's (and host's) indices.
  void post(VstInt32 index, float value);
  // Like post, but always at the next idle, also on the UI thread: for work
  // that must not run inside the effect's call that asks for it.
  void postToIdle(VstInt32 index, float value);
  // The calling thread of setParameter, before the refresh is handed over
  // (index not negative, window open or not): for what the refresh shows
  // that the effect may change again before the UI thread gets to it.
  virtual void noteParameter(VstInt32 /*index*/, float /*value*/) {}

  // The control table: one reference per tag 0..tagBound, null when closed.
  void bindControl(VstInt32 tag, CControl* control);
  CControl* controlForTag(VstInt32 tag) const;

  CBitmap* background = nullptr;
  const VstInt32 tagBound;

 private:
  void drainRefreshes(bool apply);

  std::vector<CControl*> controls_;
  UiHandover refreshes_;
  std::atomic<std::thread::id> uiThread_{};
};
