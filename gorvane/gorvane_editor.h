// Gorvane's editor: the 660×500 window with thirty controls (knobs, on/off
// buttons and the two cabinet load buttons), one per parameter 0 to 29, and
// one name label per cabinet.
//
// Threads. The UI thread is the one that opened the window; everything that
// touches a view runs there. The effect calls setParameter from any thread
// (its host lock held): a refresh goes through the framework's hand-over to
// the next idle. A cabinet refresh (30, 31) copies the cabinet's name on the
// calling thread, where the effect has just written it, and the label shows
// that copy. A load request (19, 20) opens the file dialog at the next idle,
// outside the effect's call that asked for it.
#pragma once

#include <mutex>

#include "core/sd_editor_base.h"
#include "gorvane/c_label.h"
#include "gorvane/gorvane_load_route.h"
#include "platform/gui/gui.h"

class Gorvane;

class SDEditor : public SDEditorBase, private GorvaneLoadRoute {
 public:
  static constexpr VstInt32 kTagBound = 29;
  static constexpr int kCabinets = 2;

  // Attaches itself (and its load route) to the effect, which owns it.
  explicit SDEditor(Gorvane* effect);
  ~SDEditor() override;

  bool open(void* ptr) override;

  // The controls in build order, index as in the layout table; null while
  // the window is closed. The table by tag is the framework's.
  static constexpr int kControlCount = 30;
  CControl* control(int order) const { return order >= 0 && order < kControlCount ? built_[order] : nullptr; }
  CLabel* cabLabel(int cab) const { return cab >= 0 && cab < kCabinets ? cabLabels_[cab] : nullptr; }

 protected:
  void refreshParameter(VstInt32 index, float value) override;
  void noteParameter(VstInt32 index, float value) override;
  void clearControls() override;

 private:
  // Work for the next idle, under indices no parameter uses; the value is
  // the cabinet 0 or 1.
  static constexpr VstInt32 kDeferredLoad = -1900;

  bool queueLoad(int cab) override;
  void showCabName(int cab);

  Gorvane* gorvane_;
  CControl* built_[kControlCount] = {};
  CLabel* cabLabels_[kCabinets] = {};

  // The cabinets' names as the last refresh found them; written on the
  // effect's thread, read on the UI thread. The audio thread never comes
  // here (the effect's setParameter takes its own lock).
  std::mutex namesMutex_;
  char cabNames_[kCabinets][CLabel::kTextSize] = {};
};
