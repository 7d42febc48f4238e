// The Linux back end of the file selector: which desktop helper it starts,
// with which argument vector, and how it reads the helper's answer. The
// helpers here are small scripts standing in for zenity and kdialog; no
// real dialog opens.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui/linux/desktop_file_dialog.h"

namespace {

// Takes the Linux file selector apart into its steps: search for a helper, build its arguments,
// run it, read its answer. Each step is tested alone, and the last test runs them joined through
// DesktopFileDialog. The requests differ only in their folder, so expected arguments can be
// written out in full. Scripts in a folder of the test's own fix the exit status and output that
// the code under test sees.
FileDialogRequest wavRequest(const std::string& folder) {
  return FileDialogRequest{"Test for open file selector",
                           folder,
                           {{"Wave File", {"*.wav", "*.WAV"}}, {"All files", {"*"}}}};
}

// The process id in the folder name keeps test processes running side by side out of each other's
// scripts. The folder is removed after each test, so no helper is left for the next one to find.
class FakeHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = std::filesystem::temp_directory_path() / ("desktop_dialog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(bin);
  }
  void TearDown() override {
    // The error_code form reports a failed removal here instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(bin, ec);
  }
  // An executable script named name in the fake PATH folder.
  std::string script(const std::string& name, const std::string& body) {
    const std::string path = (bin / name).string();
    // The stream is a temporary, closed at the end of this statement. The script is therefore
    // complete before anything runs it; Linux refuses to execute a file still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    // A file made by ofstream has no execute permission.
    chmod(path.c_str(), 0755);
    return path;
  }
  std::filesystem::path bin;
};

TEST_F(FakeHelpers, FindsZenityFirstAndKdialogOnKde) {
  EXPECT_FALSE(findDesktopHelper(bin.c_str(), nullptr));
  const std::string kdialog = script("kdialog", "exit 0\n");
  // Only kdialog is there, so it is found even though the desktop is GNOME.
  auto found = findDesktopHelper(bin.c_str(), "GNOME");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, DesktopHelper::KDialog);
  const std::string zenity = script("zenity", "exit 0\n");
  // The real folder comes second, so the search has to go on past an entry without a helper.
  const std::string path = "relative/dir:" + bin.string();
  found = findDesktopHelper(path.c_str(), "GNOME");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, zenity);
  found = findDesktopHelper(path.c_str(), "KDE");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, kdialog);
  EXPECT_FALSE(findDesktopHelper(nullptr, nullptr));
}

TEST(DesktopDialogArguments, ZenityGetsEachValueInsideItsOption) {
  const auto argv = desktopDialogArguments({DesktopHelper::Zenity, "/usr/bin/zenity"}, wavRequest("/ir/cabs/"));
  // A filter is written name first, then a bar and the patterns with spaces between them.
  EXPECT_EQ(argv, (std::vector<std::string>{"/usr/bin/zenity", "--file-selection",
                                            "--title=Test for open file selector", "--filename=/ir/cabs/",
                                            "--file-filter=Wave File | *.wav *.WAV", "--file-filter=All files | *"}));
}

TEST(DesktopDialogArguments, KdialogGetsTheFolderAndTheFilters) {
  const auto argv = desktopDialogArguments({DesktopHelper::KDialog, "/usr/bin/kdialog"}, wavRequest("/ir"));
  // The folder "/ir" gains a final slash. Filters run the other way round from zenity's: patterns,
  // bar, name, with a newline between filters.
  EXPECT_EQ(argv, (std::vector<std::string>{"/usr/bin/kdialog", "--title", "Test for open file selector",
                                            "--getopenfilename", "/ir/", "*.wav *.WAV|Wave File\n*|All files"}));
}

// A folder from a stored program that is not absolute could be taken for
// an option ("-x") or a special form; the dialog then opens on its default.
TEST(DesktopDialogArguments, OnlyAnAbsoluteFolderIsPassed) {
  for (const char* folder : {"", "--help", "-x/", "relative/", ":label"}) {
    const auto zenity = desktopDialogArguments({DesktopHelper::Zenity, "z"}, wavRequest(folder));
    // rfind with position 0 matches only at the start, so a result of 0 means the argument begins
    // with --filename.
    for (const std::string& a : zenity) EXPECT_NE(a.rfind("--filename", 0), 0u) << folder;
    const auto kdialog = desktopDialogArguments({DesktopHelper::KDialog, "k"}, wavRequest(folder));
    // Index 4 follows the program, --title, the title and --getopenfilename. The filter comes
    // after the folder by position, so the place is filled with "." and not left out.
    EXPECT_EQ(kdialog[4], ".") << folder;
  }
}

// The arguments reach the helper as they are: no shell sees them.
TEST_F(FakeHelpers, HelperRunsWithoutAShell) {
  const std::string marker = (bin / "marker").string();
  const std::string echo = script("echoargs", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
  // A shell would create the marker, split at the semicolon and run id. Passed on untouched, the
  // three arguments come back as three lines.
  const HelperResult r = runHelper({echo, "$(touch " + marker + ")", "a b;c", "`id`"});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.output, "$(touch " + marker + ")\na b;c\n`id`\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

struct AnswerCase {
  const char* name;
  const char* body;
  std::optional<std::string> path;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// FakeHelpers is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class HelperAnswer : public FakeHelpers, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HelperAnswer, IsReadAsTheChosenPath) {
  const std::string helper = script("zenity", GetParam().body);
  EXPECT_EQ(chosenPathFrom(runHelper({helper})), GetParam().path);
}

// A path counts only with exit status 0 and exactly one line, whose newline is cut off while inner
// spaces stay. Two lines are refused as a whole; the first is not picked. The killed script ends
// by a signal and so has no exit status of its own.
INSTANTIATE_TEST_SUITE_P(
    Answers, HelperAnswer,
    ::testing::Values(AnswerCase{"confirmed", "printf '/ir/cab one.wav\\n'\n", std::string("/ir/cab one.wav")},
                      AnswerCase{"cancelled", "exit 1\n", std::nullopt},
                      AnswerCase{"nothing", "exit 0\n", std::nullopt},
                      AnswerCase{"twoLines", "printf '/a.wav\\n/b.wav\\n'\n", std::nullopt},
                      AnswerCase{"killed", "kill -9 $$\n", std::nullopt}));

TEST(DesktopDialog, MissingHelperIsNotStarted) {
  const HelperResult r = runHelper({"/nonexistent/zenity"});
  // Either outcome passes: no start at all, or a start that ends with a status other than 0.
  EXPECT_FALSE(r.started && r.exitStatus == 0);
  EXPECT_FALSE(chosenPathFrom(r));
  EXPECT_FALSE(runHelper({}).started);
}

// Without a display there is no dialog to show: a cancel.
TEST_F(FakeHelpers, NoDisplayIsACancel) {
  script("zenity", "printf '/ir/a.wav\\n'\n");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* path = std::getenv("PATH");
  // Copied because later setenv and unsetenv calls may invalidate what getenv returned. The old
  // pointers serve below only to tell unset from set.
  const std::string saved[3] = {display ? display : "", wayland ? wayland : "", path ? path : ""};
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("PATH", bin.c_str(), 1);
  DesktopFileDialog dialog;
  // The script would answer with a path, so an empty result can only come from the missing
  // display.
  EXPECT_FALSE(dialog.openFile(wavRequest("/ir/")));
  // The script never connects to a display, so none needs to exist under this name.
  setenv("DISPLAY", ":99", 1);
  EXPECT_EQ(dialog.openFile(wavRequest("/ir/")), std::string("/ir/a.wav"));
  if (display) setenv("DISPLAY", saved[0].c_str(), 1);
  else unsetenv("DISPLAY");
  if (wayland) setenv("WAYLAND_DISPLAY", saved[1].c_str(), 1);
  setenv("PATH", saved[2].c_str(), 1);
}

}  // namespace
