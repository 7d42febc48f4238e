// Test doubles for Tumbra's parameter, action and program tests: a probe
// that shows the solo, link and latency state, an editor that behaves like
// the real one over real folders (its menus list the folder's "*.wav" files
// in name order) and records every call, and a file dialog that answers
// from a script.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/file_dialog_backend.h"
#include "platform/win32/windows_stub.h"
#include "tests/editor_support/scripted_dialog.h"
#include "tumbra/tumbra.h"
#include "tumbra/tumbra_test_support.h"

namespace tumbra_fake {

// Slot numbers are 1-based in the methods that subtract one from k (files, menu index, spectrum),
// while activeFlag and linkedFlag pass their argument on as a raw array index.
class ActionProbe : public Tumbra {
 public:
  // Starts on the missing-editor path: tests that need an editor attach
  // their fake, so the effect's calls can be seen one by one.
  ActionProbe() : Tumbra(tumbra_test::quietHost) { attachEditor(nullptr); }
  int activeFlag(int k) const { return active[k]; }
  int linkedFlag(int pair) const { return linked[pair]; }
  float latencySamplesValue() const { return latencySamples; }
  HWND window() const { return hostWindow; }
  // Hands out the live record: writing through the reference changes the current program at once,
  // so a test that wants a separate preset must copy it.
  TumbraProgram& current() { return programs[curProgram]; }
  void setSlotFile(int k, const std::string& folder, const std::string& name) {
    TumbraProgram& p = programs[curProgram];
    // Both fields are zeroed first so that no tail of a longer earlier name survives behind a
    // shorter new one. A name as long as its field or longer is cut and leaves no terminating
    // zero.
    std::memset(p.folder[k - 1], 0, sizeof p.folder[k - 1]);
    std::memset(p.fileName[k - 1], 0, sizeof p.fileName[k - 1]);
    std::memcpy(p.folder[k - 1], folder.data(), std::min(folder.size(), sizeof p.folder[k - 1]));
    std::memcpy(p.fileName[k - 1], name.data(), std::min(name.size(), sizeof p.fileName[k - 1]));
  }
  // strnlen bounds the read, because a completely filled field has no terminator to stop at.
  std::string folderOf(int k) { return std::string(current().folder[k - 1], strnlen(current().folder[k - 1], 1024)); }
  std::string fileOf(int k) { return std::string(current().fileName[k - 1], strnlen(current().fileName[k - 1], 64)); }
  int menuIndexOf(int k) { return current().menuIndex[k - 1]; }
  // Compares with exactly zero, so even the faintest impulse counts as not silent.
  bool slotSilent(int k) const {
    const double* h = slots[k - 1].impulseSpectrum();
    return std::all_of(h, h + fftSize, [](double x) { return x == 0.0; });
  }
  // Returns a copy, which a test can still compare after the slot has been given another impulse.
  std::vector<double> spectrumOf(int k) const {
    const double* h = slots[k - 1].impulseSpectrum();
    return std::vector<double>(h, h + fftSize);
  }
};

// Behaves like the editor over real folders; window closed: every control
// operation changes nothing.
class FakeEditor : public TumbraEditorLink {
 public:
  bool windowOpen = true;
  std::vector<std::string> menu[kTumbraSlots];
  // The selected entry of each menu, -1 for none. Each slot needs its own -1 here, since elements
  // left out would start at 0 and point into an empty menu.
  int current[kTumbraSlots] = {-1, -1, -1, -1, -1, -1};
  bool menuEnabled[kTumbraSlots] = {};
  std::string cabFolder[kTumbraSlots];
  // The entry wanted at the next fillCabMenu. It is stored unchecked by setCabIndices, and a value
  // outside the new menu is passed over there.
  std::int32_t cabIndex[kTumbraSlots] = {};
  // What updateLatencyDisplay answers while the window is open; a test sets it to play the user's
  // choice.
  int latencyEntry = -1;
  std::vector<std::string> calls;

  void fillCabMenu(const char* folder, VstInt32 tag) override {
    // Here and in the other overrides the call is recorded before the window check, so a test sees
    // calls that had no effect too.
    calls.push_back("fill " + std::to_string(tag) + " " + folder);
    const int j = tag - kCabMenuTag;
    if (!windowOpen || j < 0 || j >= kTumbraSlots) return;
    menu[j].clear();
    current[j] = -1;
    std::error_code ec;
    // A folder that cannot be opened sets ec and ends the loop at once, which leaves the menu
    // empty but still enabled.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0) menu[j].push_back(name);
    }
    // Directory order is unspecified; sorting makes an index stand for the same file on every run.
    std::sort(menu[j].begin(), menu[j].end());
    if (!menu[j].empty()) current[j] = 0;
    // With a.wav and b.wav listed, a stored index of 1 selects b.wav, while 5 or -1 leaves the
    // first entry selected.
    if (cabIndex[j] >= 0 && cabIndex[j] < static_cast<int>(menu[j].size())) current[j] = cabIndex[j];
    menuEnabled[j] = true;
  }
  void selectCabByName(VstInt32 tag, const char* name, std::int32_t& index) override {
    calls.push_back("select " + std::to_string(tag) + " " + name);
    const int j = tag - kCabMenuTag;
    if (!windowOpen || j < 0 || j >= kTumbraSlots) return;
    auto it = std::find(menu[j].begin(), menu[j].end(), name);
    // An unknown name reports -1 to the caller but leaves the menu's own selection where it was.
    index = it == menu[j].end() ? -1 : static_cast<std::int32_t>(it - menu[j].begin());
    if (index >= 0) current[j] = index;
  }
  void getCurrentCab(int slot, char* name, std::size_t size, std::int32_t& index) override {
    calls.push_back("current " + std::to_string(slot));
    // With nothing selected, name and index keep what the caller put in them. The slot is 0-based
    // here and is not range-checked.
    if (!windowOpen || current[slot] < 0) return;
    copyName(menu[slot][current[slot]], name, size);
    index = current[slot];
  }
  void previousCab(int slot, char* name, std::size_t size, std::int32_t& index) override {
    calls.push_back("previous " + std::to_string(slot));
    if (!windowOpen) return;
    const int n = static_cast<int>(menu[slot].size());
    int c = current[slot] - 1;
    // Wraps to the last entry. In an empty menu n is 0, so c becomes -1 and step reports index -1;
    // nextCab ends at 0 there.
    if (c < 0) c = n - 1;
    step(slot, c, name, size, index);
  }
  void nextCab(int slot, char* name, std::size_t size, std::int32_t& index) override {
    calls.push_back("next " + std::to_string(slot));
    if (!windowOpen) return;
    const int n = static_cast<int>(menu[slot].size());
    int c = current[slot] + 1;
    if (c >= n) c = 0;
    step(slot, c, name, size, index);
  }
  void clearCabSlot(VstInt32 tag) override {
    calls.push_back("clear " + std::to_string(tag));
    const int j = tag - kCabMenuTag;
    if (!windowOpen || j < 0 || j >= kTumbraSlots) return;
    menu[j].clear();
    current[j] = -1;
    menuEnabled[j] = false;
  }
  // Works with the window closed as well, as setCabIndices does. A folder string shorter than
  // three characters leaves the slot's earlier path in place.
  void setCabPaths(const char* const folders[kTumbraSlots]) override {
    calls.push_back("paths");
    for (int j = 0; j < kTumbraSlots; ++j)
      if (std::strlen(folders[j]) >= 3) cabFolder[j] = folders[j];
  }
  void setCabIndices(const std::int32_t indices[kTumbraSlots]) override {
    calls.push_back("indices");
    std::copy(indices, indices + kTumbraSlots, cabIndex);
  }
  int updateLatencyDisplay(float value) override {
    calls.push_back("latency");
    if (windowOpen) return latencyEntry;
    // With the window closed the value is mapped in quarters, each limit belonging to the upper
    // one: 0.3 gives 1 and 0.75 gives 3.
    if (value < 0.25f) return 0;
    if (value < 0.5f) return 1;
    if (value < 0.75f) return 2;
    return 3;
  }
  void setParameter(VstInt32 index, float value) override {
    calls.push_back("param " + std::to_string(index) + " " + std::to_string(value));
  }
  void refreshCabMenu(int slot) override { calls.push_back("refresh " + std::to_string(slot)); }

  // Matches the whole recorded text, and to_string writes six decimals, so a value of 0.5 has to
  // be looked for as "0.500000".
  std::size_t count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }

 private:
  static void copyName(const std::string& s, char* name, std::size_t size) {
    // Keeps one byte for the terminator: with size 64 a 70-character name is cut to 63. A size of
    // 0 would wrap around, so the buffer must hold at least one byte.
    const std::size_t n = std::min(s.size(), size - 1);
    std::memcpy(name, s.data(), n);
    name[n] = 0;
  }
  // Shared end of previousCab and nextCab, which have already wrapped c into the menu's range. For
  // an empty menu only index is written; the name and the selection stay as they are.
  void step(int slot, int c, char* name, std::size_t size, std::int32_t& index) {
    if (menu[slot].empty()) {
      index = c < 0 ? -1 : 0;
      return;
    }
    current[slot] = c;
    copyName(menu[slot][c], name, size);
    index = c;
  }
};

using editor_support::ScriptedDialog;

}  // namespace tumbra_fake
