// The WAV file choice: what the dialog is asked, what a confirmed choice
// hands over, and the host window disabled while the dialog runs and
// enabled again in every outcome. The dialog is answered through the
// selector's replaceable back end.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/wav_file_choice.h"
#include "platform/gui/file_dialog_backend.h"

namespace {

// No window is created for this handle; the tests just pass the value to chooseWavFile and
// IsWindowEnabled.
HWND const kWindow = reinterpret_cast<HWND>(0x7000);

// Registers itself as the dialog back end on construction and puts the previous one back on
// destruction, so a test has to declare it before the call that opens a dialog. Each request is
// recorded and answered with the preset value. Copying is deleted because the registration holds
// this object's address, and a copy's destructor would restore the previous back end too early.
class Answering : public FileDialogBackend {
 public:
  Answering() { previous_ = replaceFileDialogBackend(this); }
  ~Answering() override { replaceFileDialogBackend(previous_); }
  Answering(const Answering&) = delete;
  Answering& operator=(const Answering&) = delete;

  std::optional<std::string> answer;
  std::vector<FileDialogRequest> asked;
  // Starts as true, so a test that expects false also fails when openFile was never reached.
  bool windowWasEnabled = true;

  std::optional<std::string> openFile(const FileDialogRequest& request) override {
    asked.push_back(request);
    windowWasEnabled = IsWindowEnabled(kWindow) != 0;
    return answer;
  }

 private:
  FileDialogBackend* previous_ = nullptr;
};

struct Outcome {
  bool actionRan = false;
  std::string path;
  std::string title;
  // True by default for the same reason: it turns false only if the action ran while the window
  // was disabled.
  bool windowEnabledInAction = true;
};

// Runs one choice and copies what the action receives into an Outcome. If the action is not
// called, the defaults remain, which is how the refused cases are told apart.
Outcome choose(const char* initialFolder) {
  Outcome o;
  chooseWavFile(kWindow, initialFolder, [&](const char* path, const CFileSelector& selector) {
    o.actionRan = true;
    o.path = path;
    char title[kFileTitleSize];
    // Filling the buffer with 'x' exposes a title copied without its terminator; zeros would hide
    // that.
    std::memset(title, 'x', sizeof title);
    copyFileTitle(selector, title);
    o.title = title;
    o.windowEnabledInAction = IsWindowEnabled(kWindow) != 0;
  });
  return o;
}

TEST(WavFileChoice, ConfirmedFileHandsOverPathAndTitle) {
  Answering dialog;
  dialog.answer = "/home/user/IR/cab one.wav";
  const Outcome o = choose("/home/user/IR/");
  EXPECT_TRUE(o.actionRan);
  EXPECT_EQ(o.path, "/home/user/IR/cab one.wav");
  EXPECT_EQ(o.title, "cab one.wav");
  // The window is still disabled while the action runs and is enabled once chooseWavFile has
  // returned.
  EXPECT_FALSE(o.windowEnabledInAction);
  EXPECT_FALSE(dialog.windowWasEnabled);
  EXPECT_TRUE(IsWindowEnabled(kWindow));

  ASSERT_EQ(dialog.asked.size(), 1u);
  const FileDialogRequest& r = dialog.asked[0];
  EXPECT_EQ(r.caption, "Test for open file selector");
  EXPECT_EQ(r.initialFolder, "/home/user/IR/");
  ASSERT_EQ(r.filters.size(), 2u);
  EXPECT_EQ(r.filters[0].name, "Wave File");
  EXPECT_EQ(r.filters[0].patterns, (std::vector<std::string>{"*.wav", "*.WAV"}));
  EXPECT_EQ(r.filters[1].patterns, std::vector<std::string>{"*"});
}

struct RefusedCase {
  const char* name;
  std::optional<std::string> answer;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class WavFileChoiceRefused : public ::testing::TestWithParam<RefusedCase> {};

// Nothing is handed over, and the window is enabled again.
TEST_P(WavFileChoiceRefused, RunsNoActionAndEnablesTheWindow) {
  Answering dialog;
  dialog.answer = GetParam().answer;
  const Outcome o = choose(nullptr);
  EXPECT_FALSE(o.actionRan);
  EXPECT_EQ(dialog.asked.size(), 1u);
  EXPECT_FALSE(dialog.windowWasEnabled);
  EXPECT_TRUE(IsWindowEnabled(kWindow));
}

// The path1024 case is 1 + 1017 + 6 = 1024 characters, so its terminator would need byte 1025. The
// folderOnly case ends in a slash, which leaves no file title.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, WavFileChoiceRefused,
    ::testing::Values(RefusedCase{"cancel", std::nullopt}, RefusedCase{"empty", std::string()},
                      // A title the selector cannot keep whole would name another file.
                      RefusedCase{"title64", "/ir/" + std::string(64, 't')},
                      // A path the 1024-byte return buffer cannot hold whole.
                      RefusedCase{"path1024", "/" + std::string(1017, 'p') + "/a.wav"},
                      RefusedCase{"folderOnly", std::string("/ir/")}));

TEST(WavFileChoice, LongestPathAndTitleThatFitAreHandedOver) {
  Answering dialog;
  const std::string title(63, 't');
  // The filler is 1022 - 1 - 63 = 958 characters, so the whole path is 1 + 958 + 1 + 63 = 1023 and
  // the terminator takes the last of 1024 bytes.
  dialog.answer = "/" + std::string(1022 - 1 - title.size(), 'p') + "/" + title;
  ASSERT_EQ(dialog.answer->size(), 1023u);
  const Outcome o = choose(nullptr);
  EXPECT_TRUE(o.actionRan);
  EXPECT_EQ(o.path, *dialog.answer);
  EXPECT_EQ(o.title, title);
}

TEST(WavFileChoice, NoInitialFolderLeavesTheDialogItsDefault) {
  Answering dialog;
  choose(nullptr);
  ASSERT_EQ(dialog.asked.size(), 1u);
  EXPECT_EQ(dialog.asked[0].initialFolder, "");
}

TEST(WavFileChoice, SelectorRefusesRequestsItDoesNotServe) {
  Answering dialog;
  // An answer is ready, so a request that wrongly got through would succeed and be noticed.
  dialog.answer = "/ir/a.wav";
  CFileSelector selector(nullptr);
  VstFileSelect request;
  std::memset(&request, 0, sizeof request);
  char path[kVstFileSelectPathSize];
  request.returnPath = path;
  request.command = kVstDirectorySelect;
  EXPECT_EQ(selector.run(&request), 0);
  request.command = kVstFileLoad;
  request.returnPath = nullptr;
  EXPECT_EQ(selector.run(&request), 0);
  EXPECT_EQ(selector.run(nullptr), 0);
  EXPECT_TRUE(dialog.asked.empty());
  EXPECT_STREQ(selector.fileTitle(), "");
}

// Extensions that are not plain letters and digits never reach a dialog's
// filter syntax.
TEST(WavFileChoice, SelectorOffersOnlyPlainExtensions) {
  Answering dialog;
  CFileSelector selector(nullptr);
  VstFileType types[2];
  std::memset(types, 0, sizeof types);
  std::strcpy(types[0].name, "Odd");
  std::strcpy(types[0].dosType, "w|v");
  // All eight characters are used, so the reader of this field has to stop at its size instead of
  // looking for a zero.
  std::memset(types[1].dosType, 'a', sizeof types[1].dosType);  // no terminator
  VstFileSelect request;
  std::memset(&request, 0, sizeof request);
  char path[kVstFileSelectPathSize];
  request.returnPath = path;
  request.fileTypes = types;
  request.nbFileTypes = 2;
  selector.run(&request);
  ASSERT_EQ(dialog.asked.size(), 1u);
  // Two types went in and two filters come out: "w|v" is dropped, the second type stays, and the
  // catch-all is added at the end.
  ASSERT_EQ(dialog.asked[0].filters.size(), 2u);
  EXPECT_EQ(dialog.asked[0].filters[0].patterns[0], "*.aaaaaaaa");
  EXPECT_EQ(dialog.asked[0].filters[1].patterns, std::vector<std::string>{"*"});
}

}  // namespace
