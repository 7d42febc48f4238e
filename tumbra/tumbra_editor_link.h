// What Tumbra asks of its editor while it applies parameters and slot
// actions: list a slot's folder into its file menu, read and step the
// menu, clear it, take over the program's folders and menu indices, turn a
// latency value into a menu entry and refresh the control of an index.
//
// The editor implements this and attaches itself to the effect
// (Tumbra::attachEditor). Until one is attached the effect takes its path
// for a missing editor: menu choices and steps do nothing, sync commands do
// nothing and a latency value is stored as received.
//
// Every operation that reaches a control acts only while the editor's
// window is open; with it closed the operation changes nothing and leaves
// the name and index it was given as they were. setCabPaths and
// setCabIndices work on the editor object and need no window.
//
// Threads: called from whatever thread calls Tumbra::setParameter (the
// host's automation thread, the editor's own), and from the audio thread
// for the deferred reload's refreshCabMenu and latency refresh; the editor
// hands control changes over to its UI thread. Texts given are terminated;
// slots are 0..5 (1..6 where said) and tags are the file-menu tags 50..55. Menu indices may come from a chunk and can
// hold any value: the editor range-checks them before use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vst2/vst_abi.h"
#include "tumbra/tumbra_program.h"

// The file menu of slot k (1..6) has tag kCabMenuTag + k - 1.
inline constexpr VstInt32 kCabMenuTag = 50;

class TumbraEditorLink {
 public:
  virtual ~TumbraEditorLink() = default;

  // Lists folder's "*.wav" files into the menu of tag, selects the index
  // kept for the slot (setCabIndices) when it is valid, enables the menu
  // and the slot's Previous and Next buttons, shows the folder in the
  // slot's label.
  virtual void fillCabMenu(const char* folder, VstInt32 tag) = 0;
  // Selects the entry equal to name (exact comparison) and writes its
  // position, -1 when absent, to index.
  virtual void selectCabByName(VstInt32 tag, const char* name, std::int32_t& index) = 0;
  // name (nameSize bytes, at most nameSize - 1 characters written and a
  // terminator) and index become the menu's current entry.
  virtual void getCurrentCab(int slot, char* name, std::size_t nameSize, std::int32_t& index) = 0;
  // The menu steps one entry back (from the first or from no selection to
  // the last) or forward (from the last to the first); name and index
  // become the new entry's.
  virtual void previousCab(int slot, char* name, std::size_t nameSize, std::int32_t& index) = 0;
  virtual void nextCab(int slot, char* name, std::size_t nameSize, std::int32_t& index) = 0;
  // Empties and disables the menu and the slot's buttons, blanks its label.
  virtual void clearCabSlot(VstInt32 tag) = 0;
  // The current program's six folders; the editor keeps each one with at
  // least 3 characters.
  virtual void setCabPaths(const char* const folders[kTumbraSlots]) = 0;
  // The current program's six menu indices, kept as the ones to select
  // after listing.
  virtual void setCabIndices(const std::int32_t indices[kTumbraSlots]) = 0;
  // The Latency menu's current entry (-1 when none) while the window is
  // open, else value quantised to 0..3 at 0.25, 0.5 and 0.75; refreshes the
  // latency label.
  virtual int updateLatencyDisplay(float value) = 0;
  // Refreshes the control and value label of index (0..83) from the
  // effect's current value; other indices are ignored.
  virtual void setParameter(VstInt32 index, float value) = 0;
  // Any thread, the audio thread included, without a lock: the slot
  // (1..6) has been reloaded; its folder is listed again and its file
  // selected at the editor's next idle (the effect's kSyncCabMenu, run
  // there).
  virtual void refreshCabMenu(int /*slot*/) {}
  // Whether the load button of slot (1..6) may open its modal file dialog
  // on the calling thread: true on the user-interface thread. Called on
  // another thread, the editor hands the press to its next idle while the
  // window is open (it is dropped while closed) and answers false.
  virtual bool mayOpenDialogHere(int /*slot*/) { return true; }
};
