/*
 * Translates a fixed-size request record into a dialog request, runs it on the current backend and
 * copies the answer back. The result is checked in full before anything is written, so a run that
 * returns 0 leaves the record and the stored title as they were.
 */
#include "platform/gui/c_file_selector.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/gui/file_dialog_backend.h"

namespace {

constexpr char kPathSeparator = '/';

std::atomic<FileDialogBackend*> replacement{nullptr};

// A text field of a record from outside, read no further than its size.
std::string fieldText(const char* field, std::size_t size) {
  // A field that fills its array has no terminator; memchr then finds none and the full size is
  // taken.
  const void* end = std::memchr(field, 0, size);
  return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

// Only plain extensions become patterns; anything else could change what
// a dialog's filter syntax means.
bool plainExtension(const std::string& ext) {
  if (ext.empty()) return false;
  for (unsigned char c : ext)
    if (!std::isalnum(c)) return false;
  return true;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

FileDialogRequest buildRequest(const VstFileSelect& select) {
  FileDialogRequest request;
  request.caption = fieldText(select.title, sizeof select.title);
  if (select.initialPath) request.initialFolder = fieldText(select.initialPath, kVstFileSelectPathSize);
  // A null type list skips the loop and leaves just the catch-all filter added after it.
  for (VstInt32 i = 0; select.fileTypes && i < select.nbFileTypes; ++i) {
    const VstFileType& type = select.fileTypes[i];
    const std::string ext = fieldText(type.dosType, sizeof type.dosType);
    if (!plainExtension(ext)) continue;
    FileDialogFilter filter{fieldText(type.name, sizeof type.name), {"*." + ext}};
    // Linux file names are case-sensitive; Windows matches both cases.
    if (upper(ext) != ext) filter.patterns.push_back("*." + upper(ext));
    request.filters.push_back(std::move(filter));
  }
  request.filters.push_back(FileDialogFilter{"All files", {"*"}});
  return request;
}

}  // namespace

// Returns the previous replacement so that a caller can put it back; null restores the platform's
// own backend.
FileDialogBackend* replaceFileDialogBackend(FileDialogBackend* backend) { return replacement.exchange(backend); }

FileDialogBackend& currentFileDialogBackend() {
  FileDialogBackend* b = replacement.load();
  return b ? *b : platformFileDialogBackend();
}

CFileSelector::CFileSelector(AudioEffect* effect) : effect_(effect) {}

CFileSelector::~CFileSelector() = default;

long CFileSelector::run(VstFileSelect* request) {
  (void)effect_;
  if (!request || !request->returnPath) return 0;
  if (request->command != kVstFileLoad || request->type != kVstFileType) return 0;
  const std::size_t capacity =
      request->sizeReturnPath > 0 ? static_cast<std::size_t>(request->sizeReturnPath) : kVstFileSelectPathSize;

  const std::optional<std::string> chosen = currentFileDialogBackend().openFile(buildRequest(*request));
  // Equal to the capacity is already too long, as the terminator needs a byte: 256 bytes hold at
  // most 255 characters.
  if (!chosen || chosen->empty() || chosen->size() >= capacity) return 0;
  // An embedded zero would end the path early for whoever reads it as a C string.
  if (chosen->find('\0') != std::string::npos) return 0;
  const std::size_t slash = chosen->rfind(kPathSeparator);
  // In "/music/kick.wav" the last slash is at 6, so the title starts at 7 and is 8 characters
  // long. A path that ends in a slash has no title and is refused below.
  const std::size_t titleStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t titleLength = chosen->size() - titleStart;
  if (titleLength == 0 || titleLength >= kFileTitleSize) return 0;

  // Both copies include the terminator, for which the length checks above left room.
  std::memcpy(request->returnPath, chosen->c_str(), chosen->size() + 1);
  std::memcpy(title_, chosen->c_str() + titleStart, titleLength + 1);
  request->nbReturnPath = 1;
  return 1;
}
