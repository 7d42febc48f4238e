// Tumbra's editor: the 850×520 window with six slot strips, the three Link
// buttons and the global On/Off, Output and Latency controls; the refresh
// of a control and its value label when a parameter changes; and the slot
// menus that the effect reads and steps (TumbraEditorLink).
//
// Threads. The UI thread is the one that opened the window. Everything that
// touches a control runs there. The effect calls the link and setParameter
// from any thread, the audio thread included (its deferred reload ends with
// a menu refresh per reloaded slot); such a call touches no control and
// lists no folder: refreshes go through the framework's queue, a folder
// listing is replayed as the effect's kSyncCabMenu on the UI thread at the
// next idle, a Previous or Next action as the effect's action (once, when
// the effect has finished it: stepping a linked partner is part of it), a
// load press as the press (its modal dialog opens only here), a slot clear
// as the clear itself. Reading and stepping operations (the current entry,
// an entry by name, Previous, Next) answer off the UI thread as with the
// window closed: name and index stay.
// The Latency menu's entry is mirrored in an atomic, so the menu decides the
// latency while the window is open whatever thread asks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/sd_editor_base.h"
#include "platform/gui/gui.h"
#include "tumbra/tumbra_editor_link.h"

class Tumbra;

class SDEditor : public SDEditorBase {
 public:
  static constexpr VstInt32 kTagBound = 83;
  static constexpr std::size_t kTextSize = 1024;

  // Attaches itself to the effect, which owns it from then on.
  explicit SDEditor(Tumbra* effect);
  ~SDEditor() override;

  bool open(void* ptr) override;
  // Runs the menu refreshes the effect's reload asked for, then the base's
  // idle.
  void idle() override;
  void valueChanged(CDrawContext* context, CControl* control) override;

  // The slot-menu operations; see TumbraEditorLink for their contract.
  void fillCabMenu(const char* folder, VstInt32 tag);
  void selectCabByName(VstInt32 tag, const char* name, std::int32_t& index);
  void getCurrentCab(int slot, char* name, std::size_t nameSize, std::int32_t& index);
  void previousCab(int slot, char* name, std::size_t nameSize, std::int32_t& index);
  void nextCab(int slot, char* name, std::size_t nameSize, std::int32_t& index);
  void clearCabSlot(VstInt32 tag);
  void setCabPaths(const char* const folders[kTumbraSlots]);
  void setCabIndices(const std::int32_t indices[kTumbraSlots]);
  int updateLatencyDisplay(float value);

  // The link the effect calls; forwards to the operations above.
  TumbraEditorLink& link() { return link_; }

  // Controls, slot k at [k - 1]; null while the window is closed.
  CKickButton* loadButton[kTumbraSlots] = {};
  COnOffButton* soloButton[kTumbraSlots] = {};
  CKickButton* previousButton[kTumbraSlots] = {};
  CKickButton* nextButton[kTumbraSlots] = {};
  CTextLabel* pathLabel[kTumbraSlots] = {};
  COptionMenu* cabMenu[kTumbraSlots] = {};
  COnOffButton* bypassButton[kTumbraSlots] = {};
  COnOffButton* channelButton[kTumbraSlots] = {};
  COnOffButton* phaseButton[kTumbraSlots] = {};
  CAnimKnob* delayKnob[kTumbraSlots] = {};
  CAnimKnob* highPassKnob[kTumbraSlots] = {};
  CAnimKnob* lowPassKnob[kTumbraSlots] = {};
  CAnimKnob* panKnob[kTumbraSlots] = {};
  CAnimKnob* volumeKnob[kTumbraSlots] = {};
  CTextLabel* channelLabel[kTumbraSlots] = {};
  CTextLabel* phaseLabel[kTumbraSlots] = {};
  CTextLabel* delayLabel[kTumbraSlots] = {};
  CTextLabel* highPassLabel[kTumbraSlots] = {};
  CTextLabel* lowPassLabel[kTumbraSlots] = {};
  CTextLabel* panLabel[kTumbraSlots] = {};
  CTextLabel* volumeLabel[kTumbraSlots] = {};
  COnOffButton* linkButton[3] = {};
  COnOffButton* onOffButton = nullptr;
  CTextLabel* onOffLabel = nullptr;
  CAnimKnob* outputKnob = nullptr;
  CTextLabel* outputLabel = nullptr;
  COptionMenu* latencyMenu = nullptr;
  CTextLabel* latencyLabel = nullptr;

  // The editor's copies of the current program's folders and menu indices
  // (written by setCabPaths and setCabIndices, which survive the window).
  std::string cabFolderCopy(int slot) const;
  std::int32_t cabIndexCopy(int slot) const;

 protected:
  void refreshParameter(VstInt32 index, float value) override;
  void clearControls() override;

 private:
  class Link : public TumbraEditorLink {
   public:
    explicit Link(SDEditor& editor) : editor_(editor) {}
    void fillCabMenu(const char* folder, VstInt32 tag) override { editor_.fillCabMenu(folder, tag); }
    void selectCabByName(VstInt32 tag, const char* name, std::int32_t& index) override {
      editor_.selectCabByName(tag, name, index);
    }
    void getCurrentCab(int slot, char* name, std::size_t size, std::int32_t& index) override {
      editor_.getCurrentCab(slot, name, size, index);
    }
    void previousCab(int slot, char* name, std::size_t size, std::int32_t& index) override {
      editor_.previousCab(slot, name, size, index);
    }
    void nextCab(int slot, char* name, std::size_t size, std::int32_t& index) override {
      editor_.nextCab(slot, name, size, index);
    }
    void clearCabSlot(VstInt32 tag) override { editor_.clearCabSlot(tag); }
    void setCabPaths(const char* const folders[kTumbraSlots]) override { editor_.setCabPaths(folders); }
    void setCabIndices(const std::int32_t indices[kTumbraSlots]) override { editor_.setCabIndices(indices); }
    int updateLatencyDisplay(float value) override { return editor_.updateLatencyDisplay(value); }
    void setParameter(VstInt32 index, float value) override { editor_.effectChanged(index, value); }
    void refreshCabMenu(int slot) override { editor_.requestMenuRefresh(slot); }
    bool mayOpenDialogHere(int slot) override { return editor_.mayOpenDialogHere(slot); }

   private:
    SDEditor& editor_;
  };

  // Work handed from another thread to the UI thread through the refresh
  // queue, under indices no parameter uses; the value is the slot 1..6.
  enum Deferred : VstInt32 {
    kDeferredSync = -7777,
    kDeferredClear = -8888,
    kDeferredPrevious = -5600,
    kDeferredNext = -6200,
    kDeferredLoad = -1800,
  };
  void defer(Deferred what, int slot);
  // The effect's closing call of its setParameter: replays a Previous or
  // Next action that came from another thread, then refreshes index.
  void effectChanged(VstInt32 index, float value);
  void runDeferred(VstInt32 what, int slot);
  // True on the UI thread; elsewhere the load press is replayed at the
  // next idle while the window is open.
  bool mayOpenDialogHere(int slot);
  // Any thread, the audio thread included: marks the slot (1..6) for a
  // folder listing at the next idle, and runs nothing itself, not even on
  // the UI thread (the listing takes the effect's lock and reads a folder).
  void requestMenuRefresh(int slot);

  // Slot index 0..5 of a file-menu tag, or -1.
  static int slotOfTag(VstInt32 tag);
  void redrawFrame();
  void showDisplayText(CTextLabel* label, VstInt32 index);
  void stepCab(int slot, bool forward, char* name, std::size_t nameSize, std::int32_t& index);
  void buildSlotStrip(CFrame* frame, int k, CBitmap* const images[]);

  Tumbra* tumbra_;
  Link link_{*this};

  // The copies are written on any thread and read by open: the mutex guards
  // plain copies only, and the audio thread never reaches them.
  mutable std::mutex copiesMutex_;
  char cabFolder[kTumbraSlots][kTextSize] = {};
  std::int32_t cabIndex[kTumbraSlots] = {};

  char pathText[kTumbraSlots][kTextSize] = {};
  char displayText[64] = {};

  // The Latency menu's current entry while it exists, else kNoLatencyMenu.
  static constexpr int kNoLatencyMenu = -2;
  std::atomic<int> latencyEntry_{kNoLatencyMenu};
  // Slots (bit k for slot k) whose menus idle lists again.
  std::atomic<unsigned> pendingMenuRefresh_{0};
};
