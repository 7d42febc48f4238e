// Tumbra's slot actions (load button, file menu, previous and next), the
// solo, link and latency logic, and the commands that keep the editor's
// slot menus in step with the current program.
//
// Locking: the program's folder, file-name and menu-index fields are read
// and written under programMutex, the host threads' lock. Neither the file
// dialog nor the editor calls run under it here; loadImpulse takes it again
// for its file work, and stateMutex only for its copy into the slot.
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "core/bounded_text.h"
#include "core/wav_file_choice.h"
#include "tumbra/tumbra.h"
#include "tumbra/tumbra_parameter_index.h"

namespace tp = tumbra_param;

namespace {

// Fewer characters than this: no folder, or no file.
constexpr std::size_t kMinPathChars = 3;
constexpr char kPathSeparator = '/';

int partnerOf(int k) { return k % 2 ? k + 1 : k - 1; }
int pairOf(int k) { return (k - 1) / 2; }
VstInt32 menuTag(int k) { return kCabMenuTag + k - 1; }

// Texts of a record are read only within their fields: a record from a
// host may lack terminators.
std::string folderOf(const TumbraProgram& p, int k) {
  return std::string(p.folder[k - 1], boundedLength(p.folder[k - 1], kTumbraFolderField));
}
std::string fileNameOf(const TumbraProgram& p, int k) {
  return std::string(p.fileName[k - 1], boundedLength(p.fileName[k - 1], kTumbraFileField));
}

// A folder the editor could list: missing or unreadable folders take no
// part in the menu and step actions.
bool readableFolder(const std::string& folder) {
  if (folder.size() < kMinPathChars) return false;
  std::error_code ec;
  std::filesystem::directory_iterator probe(folder, ec);
  return !ec;
}

// The slot of a kSyncCabMenu/kResetCabMenu value: the nearest slot number,
// none (0) exactly halfway or for NaN.
int slotFromValue(float s) {
  if (s < 1.5f) return 1;
  if (s > 5.5f) return 6;
  for (int k = 2; k <= 5; ++k)
    if (s > k - 0.5f && s < k + 0.5f) return k;
  return 0;
}

// A slot's menu entry as the editor reads and steps it: a terminated copy
// of the file name (at most 63 characters, what the editor may write) and
// the menu index, with the record's own name kept to tell a change.
struct SlotEntry {
  std::string folder;
  std::string storedName;  // the whole field's text, up to 64 characters
  std::string givenName;   // name as handed to the editor
  char name[kTumbraFileField];
  std::int32_t index;
};

SlotEntry readEntry(const TumbraProgram& p, int k) {
  SlotEntry e{folderOf(p, k), fileNameOf(p, k), {}, {}, p.menuIndex[k - 1]};
  copyBounded(e.name, sizeof e.name, p.fileName[k - 1], kTumbraFileField);
  e.givenName = e.name;
  return e;
}

// Stores what the editor changed and returns the slot's full path.
std::string storeEntry(TumbraProgram& p, int k, const SlotEntry& e) {
  p.menuIndex[k - 1] = e.index;
  if (e.givenName == e.name) return e.folder + e.storedName;
  copyBoundedField(p.fileName[k - 1], kTumbraFileField, e.name, sizeof e.name);
  return e.folder + e.name;
}

}  // namespace

// --- load button ---------------------------------------------------------

void Tumbra::loadButton(int k, float v) {
  // The modal dialog opens only on the editor's user-interface thread; a
  // press that arrives on another thread (host automation, a replay on the
  // audio thread) is handed to the editor's next idle, or dropped while
  // the window is closed.
  if (v > 0.5f && (!editorLink || editorLink->mayOpenDialogHere(k))) {
    std::string folder;
    {
      std::lock_guard<std::recursive_mutex> records(programMutex);
      folder = folderOf(programs[curProgram], k);
    }
    // A missing folder would only make the dialog fall back to its default.
    const bool useFolder = folder.size() >= kMinPathChars && readableFolder(folder);
    chooseWavFile(hostWindow, useFolder ? folder.c_str() : nullptr,
                  [this, k](const char* path, const CFileSelector& selector) { storeChosenFile(k, path, selector); });
  }
  // Whatever the dialog's outcome, also for the button's release.
  setParameter(tp::kBypass + k - 1, 1.0f);
}

void Tumbra::storeChosenFile(int k, const char* path, const CFileSelector& selector) {
  const int partner = partnerOf(k);
  const bool isLinked = linked[pairOf(k)] != 0;
  // The folder is the path up to and including its last separator; the
  // selector's title is what follows it.
  const char* lastSeparator = std::strrchr(path, kPathSeparator);
  const std::size_t folderChars = lastSeparator ? static_cast<std::size_t>(lastSeparator - path) + 1 : 0;
  {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    TumbraProgram& p = programs[curProgram];
    std::memset(p.fileName[k - 1], 0, kTumbraFileField);
    copyFileTitle(selector, p.fileName[k - 1]);
    copyBoundedField(p.folder[k - 1], kTumbraFolderField, path, folderChars);
  }
  loadImpulse(k, path);
  if (isLinked) {
    loadImpulse(partner, path);
    std::lock_guard<std::recursive_mutex> records(programMutex);
    TumbraProgram& p = programs[curProgram];
    std::memcpy(p.folder[partner - 1], p.folder[k - 1], kTumbraFolderField);
    std::memcpy(p.fileName[partner - 1], p.fileName[k - 1], kTumbraFileField);
  }
  setParameter(tp::kSyncAllCabMenus, 0.0f);
  if (editorLink) {
    syncCabMenu(static_cast<float>(k));
    if (isLinked) syncCabMenu(static_cast<float>(partner));
  }
}

// --- file menu, previous and next ------------------------------------------

void Tumbra::menuChoice(int k) {
  if (!editorLink) return;
  SlotEntry entry;
  {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    entry = readEntry(programs[curProgram], k);
  }
  // The menu of a missing folder lists nothing; reading it would only
  // leave a stale name with a new index.
  if (!readableFolder(entry.folder)) return;
  editorLink->getCurrentCab(k - 1, entry.name, sizeof entry.name, entry.index);
  std::string path;
  {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    path = storeEntry(programs[curProgram], k, entry);
  }
  loadImpulse(k, path.c_str());
  if (linked[pairOf(k)]) {
    const int partner = partnerOf(k);
    loadImpulse(partner, path.c_str());
    std::int32_t partnerIndex = 0;
    {
      std::lock_guard<std::recursive_mutex> records(programMutex);
      partnerIndex = programs[curProgram].menuIndex[partner - 1];
    }
    // Only the partner's menu index follows; its folder and name stay.
    editorLink->selectCabByName(menuTag(partner), entry.name, partnerIndex);
    std::lock_guard<std::recursive_mutex> records(programMutex);
    programs[curProgram].menuIndex[partner - 1] = partnerIndex;
  }
}

void Tumbra::stepCab(int k, bool forward, float v) {
  if (!(v > 0.5f) || !editorLink) return;
  // Steps the slot's menu and stores its new entry; false when the slot's
  // folder cannot be listed (nothing stepped or stored).
  auto stepSlot = [this, forward](int slot, std::string& path) {
    SlotEntry entry;
    {
      std::lock_guard<std::recursive_mutex> records(programMutex);
      entry = readEntry(programs[curProgram], slot);
    }
    if (!readableFolder(entry.folder)) return false;
    if (forward) editorLink->nextCab(slot - 1, entry.name, sizeof entry.name, entry.index);
    else editorLink->previousCab(slot - 1, entry.name, sizeof entry.name, entry.index);
    std::lock_guard<std::recursive_mutex> records(programMutex);
    path = storeEntry(programs[curProgram], slot, entry);
    return true;
  };
  std::string path;
  if (!stepSlot(k, path)) return;
  loadImpulse(k, path.c_str());
  if (linked[pairOf(k)]) {
    // The partner plays the slot's new file; its own menu steps from its
    // own entry.
    loadImpulse(partnerOf(k), path.c_str());
    std::string partnerPath;
    stepSlot(partnerOf(k), partnerPath);
  }
}

// --- solo, latency, link ----------------------------------------------------

void Tumbra::soloChanged(int k, float v) {
  const int self = k - 1;
  if (v > 0.5f) {
    active[self] = 1;
    for (int j = 0; j < kTumbraSlots; ++j)
      if (j != self && soloValue[j] < 0.5f) active[j] = 0;
    return;
  }
  float others = 0.0f;
  for (int j = 0; j < kTumbraSlots; ++j)
    if (j != self) others += soloValue[j];
  if (others < 0.5f) {
    for (int j = 0; j < kTumbraSlots; ++j)
      if (j != self) active[j] = 1;
  } else {
    active[self] = 0;
  }
}

void Tumbra::latencyChanged(float v) {
  static constexpr float kStored[] = {0.0f, 0.3f, 0.6f, 1.0f};
  static constexpr float kSamples[] = {64.0f, 128.0f, 256.0f, 512.0f};
  // Without an editor the value is kept as received.
  constexpr int kNoEditor = -2;
  const int entry = editorLink ? editorLink->updateLatencyDisplay(v) : kNoEditor;
  {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    if (entry == kNoEditor) {
      programs[curProgram].latency = v;
      latencyValue = v;
    } else if (entry >= 0 && entry <= 3) {
      programs[curProgram].latency = kStored[entry];
      latencyValue = kStored[entry];
      latencySamples = kSamples[entry];
    }
    // The request carries the block length of the value just stored.
    requestReload();
  }
}

void Tumbra::linkChanged(int pair, float v) {
  linked[pair] = 0;
  if (!(v >= 0.5f)) return;
  linked[pair] = 1;
  const int a = 2 * pair + 1;
  const int b = a + 1;
  // Copies from's folder and file name to to, loads it there and switches
  // both slots on; nothing when from has no file.
  auto follow = [this, a, b](int from, int to) {
    std::string path;
    {
      std::lock_guard<std::recursive_mutex> records(programMutex);
      TumbraProgram& p = programs[curProgram];
      const std::string name = fileNameOf(p, from);
      if (name.size() < kMinPathChars) return;
      std::memcpy(p.folder[to - 1], p.folder[from - 1], kTumbraFolderField);
      std::memcpy(p.fileName[to - 1], p.fileName[from - 1], kTumbraFileField);
      path = folderOf(p, from) + name;
    }
    loadImpulse(to, path.c_str());
    setParameter(tp::kSyncCabMenu, static_cast<float>(to));
    setParameter(tp::kBypass + a - 1, 1.0f);
    setParameter(tp::kBypass + b - 1, 1.0f);
  };
  follow(a, b);
  follow(b, a);
}

// --- editor sync commands ---------------------------------------------------

void Tumbra::syncCabMenu(float slotValue) {
  const int s = slotFromValue(slotValue);
  if (!editorLink || s == 0) return;
  std::string folder;
  std::string name;
  std::int32_t index = 0;
  {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    const TumbraProgram& p = programs[curProgram];
    folder = folderOf(p, s);
    name = fileNameOf(p, s);
    index = p.menuIndex[s - 1];
  }
  const std::int32_t indexBefore = index;
  editorLink->fillCabMenu(folder.c_str(), menuTag(s));
  editorLink->selectCabByName(menuTag(s), name.c_str(), index);
  if (index != indexBefore) {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    programs[curProgram].menuIndex[s - 1] = index;
  }
}

void Tumbra::resetCabMenu(float slotValue) {
  const int s = slotFromValue(slotValue);
  if (!editorLink || s == 0) return;
  editorLink->clearCabSlot(menuTag(s));
}

void Tumbra::syncAllCabMenus() {
  if (!editorLink) return;
  std::string folders[kTumbraSlots];
  const char* folderTexts[kTumbraSlots];
  std::int32_t indices[kTumbraSlots];
  {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    const TumbraProgram& p = programs[curProgram];
    for (int k = 1; k <= kTumbraSlots; ++k) {
      folders[k - 1] = folderOf(p, k);
      indices[k - 1] = p.menuIndex[k - 1];
    }
  }
  for (int k = 0; k < kTumbraSlots; ++k) folderTexts[k] = folders[k].c_str();
  editorLink->setCabPaths(folderTexts);
  editorLink->setCabIndices(indices);
}
