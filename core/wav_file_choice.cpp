/*
 * Runs one modal file choice: it builds a request on the stack, passes it to the selector and
 * gives a confirmed path to the caller's callback. The request holds only raw pointers, so the
 * file type and path buffers they point to live in the same function until the selector has
 * returned. copyFileTitle is meant for use inside that callback, while the selector still exists.
 */
#include "core/wav_file_choice.h"

#include <cstring>
#include <memory>

#include "core/bounded_text.h"

namespace {

void fillFileType(VstFileType& t) {
  std::memset(&t, 0, sizeof t);
  copyBounded(t.name, sizeof t.name, "Wave File", sizeof t.name);
  copyBounded(t.macType, sizeof t.macType, "WAVE", sizeof t.macType);
  copyBounded(t.dosType, sizeof t.dosType, "wav", sizeof t.dosType);
  copyBounded(t.unixType, sizeof t.unixType, "wav", sizeof t.unixType);
  copyBounded(t.mimeType1, sizeof t.mimeType1, "audio/wav", sizeof t.mimeType1);
  copyBounded(t.mimeType2, sizeof t.mimeType2, "audio/x-wav", sizeof t.mimeType2);
}

// Disables the window for the scope; enables it again however the scope
// ends.
class DisabledWindow {
 public:
  explicit DisabledWindow(HWND w) : window_(w) { EnableWindow(window_, 0); }
  ~DisabledWindow() { EnableWindow(window_, 1); }
  DisabledWindow(const DisabledWindow&) = delete;
  DisabledWindow& operator=(const DisabledWindow&) = delete;

 private:
  HWND window_;
};

}  // namespace

void chooseWavFile(HWND hostWindow, const char* initialFolder, const WavFileAction& onChosen) {
  // Declared first so that it is destroyed last, after the window is
  // enabled again.
  CFileSelector selector(nullptr);
  DisabledWindow disabled(hostWindow);

  VstFileType wave;
  fillFileType(wave);

  VstFileSelect request;
  // Zeroing leaves initialPath null when no initial folder is given.
  std::memset(&request, 0, sizeof request);
  request.command = kVstFileLoad;
  request.type = kVstFileType;
  request.nbFileTypes = 1;
  request.fileTypes = &wave;
  copyBounded(request.title, sizeof request.title, "Test for open file selector", sizeof request.title);

  auto returnPath = std::make_unique<char[]>(kVstFileSelectPathSize);
  // Starts as an empty string, so the buffer is terminated before the selector writes to it.
  returnPath[0] = 0;
  request.returnPath = returnPath.get();
  std::unique_ptr<char[]> initialPath;
  if (initialFolder) {
    initialPath = std::make_unique<char[]>(kVstFileSelectPathSize);
    copyBounded(initialPath.get(), kVstFileSelectPathSize, initialFolder, kVstFileSelectPathSize);
    request.initialPath = initialPath.get();
  }

  // Zero means nothing was confirmed, and the callback is skipped.
  if (selector.run(&request) != 0) {
    auto path = std::make_unique<char[]>(kVstFileSelectPathSize);
    copyBounded(path.get(), kVstFileSelectPathSize, returnPath.get(), kVstFileSelectPathSize);
    // The path is freed when this block ends, so a callback that needs it later must copy the
    // text, not keep the pointer.
    if (onChosen) onChosen(path.get(), selector);
  }
}

void copyFileTitle(const CFileSelector& selector, char* destination) {
  copyBounded(destination, kFileTitleSize, selector.fileTitle(), kFileTitleSize);
}
