// The slot menus of Tumbra's editor: listing a folder into a file menu,
// reading, stepping and selecting its entries, clearing a slot, the
// editor's copies of the program's folders and menu indices, the Latency
// menu's answer, and the hand-over of all of it to the UI thread.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/bounded_text.h"
#include "platform/win32/find_file.h"
#include "tumbra/tumbra.h"
#include "tumbra/tumbra_editor.h"
#include "tumbra/tumbra_folder_label.h"
#include "tumbra/tumbra_parameter_index.h"

namespace tp = tumbra_param;

namespace {

constexpr char kFolderSeparator = '/';
constexpr const char* kWavPattern = "*.wav";
// A program's file-name field holds 63 characters and a terminator; a longer
// name, cut, would not lead back to its file.
constexpr std::size_t kLongestListedName = 63;
constexpr std::size_t kMinFolderChars = 3;

// Writes at most nameSize - 1 characters of text and a terminator.
void copyName(char* name, std::size_t nameSize, const char* text) {
  if (name && nameSize > 0) copyBounded(name, nameSize, text, COptionMenu::kMaxEntryLength + 1);
}

}  // namespace

int SDEditor::slotOfTag(VstInt32 tag) {
  const int j = tag - kCabMenuTag;
  return j >= 0 && j < kTumbraSlots ? j : -1;
}

void SDEditor::defer(Deferred what, int slot) { post(what, static_cast<float>(slot)); }

void SDEditor::effectChanged(VstInt32 index, float value) {
  // Replayed per action, not per menu stepped: the replay steps a linked
  // partner again by itself.
  if (value > 0.5f && !onUiThread()) {
    if (tp::inGroup(index, tp::kPrevious)) defer(kDeferredPrevious, index - tp::kPrevious + 1);
    else if (tp::inGroup(index, tp::kNext)) defer(kDeferredNext, index - tp::kNext + 1);
  }
  setParameter(index, value);
}

void SDEditor::runDeferred(VstInt32 what, int slot) {
  if (slot < 1 || slot > kTumbraSlots || !tumbra_) return;
  switch (what) {
    case kDeferredSync:
      // The effect lists the slot's current folder and stores the index of
      // its file, now on this thread.
      tumbra_->setParameter(tp::kSyncCabMenu, static_cast<float>(slot));
      break;
    case kDeferredClear:
      clearCabSlot(kCabMenuTag + slot - 1);
      break;
    case kDeferredPrevious:
      tumbra_->setParameter(tp::kPrevious + slot - 1, 1.0f);
      break;
    case kDeferredNext:
      tumbra_->setParameter(tp::kNext + slot - 1, 1.0f);
      break;
    case kDeferredLoad:
      tumbra_->setParameter(tp::kLoad + slot - 1, 1.0f);
      break;
    default:
      break;
  }
}

void SDEditor::requestMenuRefresh(int slot) {
  if (!frame || slot < 1 || slot > kTumbraSlots) return;  // a closed window lists nothing
  pendingMenuRefresh_.fetch_or(1u << slot, std::memory_order_acq_rel);
}

void SDEditor::idle() {
  const unsigned marked = pendingMenuRefresh_.exchange(0, std::memory_order_acq_rel);
  if (frame) {
    for (int slot = 1; slot <= kTumbraSlots; ++slot)
      if (marked & (1u << slot)) runDeferred(kDeferredSync, slot);
  }
  SDEditorBase::idle();
}

bool SDEditor::mayOpenDialogHere(int slot) {
  if (onUiThread()) return true;
  defer(kDeferredLoad, slot);  // nothing while the window is closed
  return false;
}

void SDEditor::fillCabMenu(const char* folder, VstInt32 tag) {
  if (!onUiThread()) {
    const int j = slotOfTag(tag);
    if (j >= 0) defer(kDeferredSync, j + 1);
    return;
  }
  const int j = slotOfTag(tag);
  if (j >= 0 && cabMenu[j]) {
    COptionMenu* menu = cabMenu[j];
    const std::size_t folderChars = folder ? boundedLength(folder, kTextSize) : 0;
    menu->removeAllEntry();
    // A folder that leaves no room for the pattern is not listed at all:
    // cut, it would list another folder.
    if (folder && folderChars + std::strlen(kWavPattern) < kTextSize) {
      char* pattern = new char[kTextSize];
      std::memcpy(pattern, folder, folderChars);
      std::memcpy(pattern + folderChars, kWavPattern, std::strlen(kWavPattern) + 1);
      WIN32_FIND_DATAA found;
      HANDLE search = FindFirstFileA(pattern, &found);
      if (search != INVALID_HANDLE_VALUE) {
        do {
          if (std::strlen(found.cFileName) <= kLongestListedName) menu->addEntry(found.cFileName, -1);
        } while (FindNextFileA(search, &found));
        FindClose(search);
      }
      delete[] pattern;
    }
    std::int32_t index = 0;
    {
      std::lock_guard<std::mutex> lock(copiesMutex_);
      index = cabIndex[j];
    }
    menu->setCurrent(index);
    menu->setMouseEnabled(true);
    if (previousButton[j]) previousButton[j]->setMouseEnabled(true);
    if (nextButton[j]) nextButton[j]->setMouseEnabled(true);
    shortenFolderForLabel(folder, kTextSize, kFolderSeparator, pathText[j], kTextSize);
    if (pathLabel[j]) pathLabel[j]->setText(pathText[j]);
  }
  redrawFrame();
}

void SDEditor::selectCabByName(VstInt32 tag, const char* name, std::int32_t& index) {
  if (!onUiThread()) return;  // the deferred listing selects the file again
  const int j = slotOfTag(tag);
  if (j >= 0 && cabMenu[j] && name) {
    const long i = cabMenu[j]->getIndex(name);
    index = static_cast<std::int32_t>(i);
    cabMenu[j]->setCurrent(i);
  }
  redrawFrame();
}

void SDEditor::getCurrentCab(int slot, char* name, std::size_t nameSize, std::int32_t& index) {
  if (!onUiThread() || slot < 0 || slot >= kTumbraSlots || !cabMenu[slot] || !name) return;
  char text[COptionMenu::kMaxEntryLength + 1];
  if (cabMenu[slot]->getCurrent(text) >= 0) copyName(name, nameSize, text);
  index = static_cast<std::int32_t>(cabMenu[slot]->getIndex(name));
}

void SDEditor::stepCab(int slot, bool forward, char* name, std::size_t nameSize, std::int32_t& index) {
  // Off the UI thread as with the window closed: the action is replayed
  // there (effectChanged), where the effect loads the entry it lands on.
  if (slot < 0 || slot >= kTumbraSlots || !onUiThread()) return;
  COptionMenu* menu = cabMenu[slot];
  if (!menu || !name) return;
  const long count = menu->getNbEntries();
  long n = menu->getCurrent() + (forward ? 1 : -1);
  if (forward && n >= count) n = 0;
  if (!forward && n < 0) n = count - 1;
  menu->setCurrent(n);
  char text[COptionMenu::kMaxEntryLength + 1];
  if (menu->getCurrent(text) >= 0) copyName(name, nameSize, text);
  index = static_cast<std::int32_t>(n);
}

void SDEditor::previousCab(int slot, char* name, std::size_t nameSize, std::int32_t& index) {
  stepCab(slot, false, name, nameSize, index);
}

void SDEditor::nextCab(int slot, char* name, std::size_t nameSize, std::int32_t& index) {
  stepCab(slot, true, name, nameSize, index);
}

void SDEditor::clearCabSlot(VstInt32 tag) {
  const int j = slotOfTag(tag);
  if (!onUiThread()) {
    if (j >= 0) defer(kDeferredClear, j + 1);
    return;
  }
  if (j >= 0) {
    if (cabMenu[j]) {
      cabMenu[j]->removeAllEntry();
      cabMenu[j]->setMouseEnabled(false);
    }
    if (previousButton[j]) previousButton[j]->setMouseEnabled(false);
    if (nextButton[j]) nextButton[j]->setMouseEnabled(false);
    if (pathLabel[j]) pathLabel[j]->setText("");
  }
  redrawFrame();
}

void SDEditor::setCabPaths(const char* const folders[kTumbraSlots]) {
  if (!folders) return;
  std::lock_guard<std::mutex> lock(copiesMutex_);
  for (int j = 0; j < kTumbraSlots; ++j) {
    if (!folders[j] || boundedLength(folders[j], kTextSize) < kMinFolderChars) continue;
    copyBounded(cabFolder[j], kTextSize, folders[j], kTextSize);
  }
}

void SDEditor::setCabIndices(const std::int32_t indices[kTumbraSlots]) {
  if (!indices) return;
  std::lock_guard<std::mutex> lock(copiesMutex_);
  std::copy(indices, indices + kTumbraSlots, cabIndex);
}

std::string SDEditor::cabFolderCopy(int slot) const {
  std::lock_guard<std::mutex> lock(copiesMutex_);
  return std::string(cabFolder[slot], boundedLength(cabFolder[slot], kTextSize));
}

std::int32_t SDEditor::cabIndexCopy(int slot) const {
  std::lock_guard<std::mutex> lock(copiesMutex_);
  return cabIndex[slot];
}

int SDEditor::updateLatencyDisplay(float value) {
  int result = latencyEntry_.load(std::memory_order_acquire);
  if (onUiThread() && latencyMenu) result = static_cast<int>(latencyMenu->getCurrent());
  if (result == kNoLatencyMenu) {
    if (value < 0.25f) result = 0;
    else if (value < 0.5f) result = 1;
    else if (value < 0.75f) result = 2;
    else result = 3;
  }
  // The label still shows the latency in force; the effect's closing
  // refresh of index 80 shows the new one.
  if (onUiThread()) showDisplayText(latencyLabel, tp::kLatency);
  else SDEditorBase::setParameter(tp::kLatency, value);
  return result;
}
