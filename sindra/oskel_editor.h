// Sindra's editor: the 707×321 window with nine knobs in a row and four
// switches (channel, mode, mono/stereo, oversampling), one control per
// parameter, each tagged with its parameter index.
//
// Threads: as for every editor of the family (core/sd_editor_base.h), the
// effect's parameter changes reach the controls on the UI thread; a change
// on another thread is handed over to the next idle.
#pragma once

#include "core/sd_editor_base.h"
#include "platform/gui/gui.h"
#include "sindra/oskel_editor_link.h"

class Oskel;

class SDEditor : public SDEditorBase {
 public:
  static constexpr VstInt32 kTagBound = 12;

  // Attaches itself to the effect, which owns it from then on.
  explicit SDEditor(Oskel* effect);
  ~SDEditor() override;

  bool open(void* ptr) override;

  // Null while the window is closed.
  CAnimKnob* inputControl = nullptr;
  CAnimKnob* driveControl = nullptr;
  CAnimKnob* lowControl = nullptr;
  CAnimKnob* midControl = nullptr;
  CAnimKnob* highControl = nullptr;
  CAnimKnob* volumeControl = nullptr;
  CAnimKnob* powerAmpControl = nullptr;
  CAnimKnob* presenceControl = nullptr;
  CAnimKnob* resonanceControl = nullptr;
  CVerticalSwitch* channelSwitch = nullptr;
  CVerticalSwitch* modeSwitch = nullptr;
  COnOffButton* stereoButton = nullptr;
  CHorizontalSwitch* oversamplingSwitch = nullptr;

 protected:
  void clearControls() override;

 private:
  class Link : public OskelEditorLink {
   public:
    explicit Link(SDEditor& editor) : editor_(editor) {}
    void setParameter(VstInt32 index, float value) override { editor_.setParameter(index, value); }

   private:
    SDEditor& editor_;
  };

  // The member that holds the knob of tag, or null.
  CAnimKnob** knobMember(int tag);

  Link link_{*this};
};
