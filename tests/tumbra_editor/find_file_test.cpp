// The directory search stand-ins: the Windows wildcard rules without regard
// to case, the Windows name order, and the failure answers.
#include "platform/win32/find_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, deleted with its contents when the object goes.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char templ[] = "/tmp/find_file_test_XXXXXX";
    path_ = mkdtemp(templ);
  }
  ~TempFolder() {
    // With an error_code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would delete the same folder a second time, possibly while the other object still uses
  // it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  void file(const std::string& name, std::size_t bytes = 0) {
    std::ofstream(path_ + "/" + name) << std::string(bytes, 'x');
  }
  void folder(const std::string& name) { fs::create_directory(path_ + "/" + name); }
  std::string pattern(const std::string& p) const { return path_ + "/" + p; }

 private:
  std::string path_;
};

struct Found {
  std::string name;
  DWORD attributes;
  DWORD size;
};

// Runs a whole search and copies each record, since the next call reuses the same structure. No
// match gives an empty list, and there is then no handle to close.
std::vector<Found> listAll(const std::string& pattern) {
  std::vector<Found> out;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return out;
  // FindFirstFileA has already filled the first record, so it is stored before the search moves
  // on.
  do out.push_back({data.cFileName, data.dwFileAttributes, data.nFileSizeLow});
  while (FindNextFileA(h, &data));
  EXPECT_EQ(FindClose(h), 1);
  return out;
}

std::vector<std::string> names(const std::vector<Found>& found) {
  std::vector<std::string> out;
  for (const Found& f : found) out.push_back(f.name);
  return out;
}

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// Shows a failing row as its pattern and name instead of two pointer values.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << '"' << c.pattern << "\" on \"" << c.name << '"'; }

class FilePattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FilePattern, MatchesAsTheWindowsSearchDoes) {
  const PatternCase c = GetParam();
  EXPECT_EQ(win32_stub::matchesFilePattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilePattern,
    ::testing::Values(PatternCase{"*.wav", "cab.wav", true}, PatternCase{"*.wav", "CAB.WAV", true},
                      PatternCase{"*.wav", "Cab.Wav", true}, PatternCase{"*.WAV", "cab.wav", true},
                      PatternCase{"*.wav", ".wav", true}, PatternCase{"*.wav", "cab.wave", false},
                      PatternCase{"*.wav", "cab.wav.txt", false}, PatternCase{"*.wav", "cabwav", false},
                      PatternCase{"*.wav", "a.wav.wav", true}, PatternCase{"c?b.wav", "cXb.wav", true},
                      PatternCase{"c?b.wav", "cb.wav", false}, PatternCase{"*", "anything", true},
                      PatternCase{"*.*", "no_dot", true}, PatternCase{"a*b*c", "axxbyyc", true},
                      PatternCase{"a*b*c", "axxbyy", false}, PatternCase{"", "x", false}));

// Names are compared character by character and not by number, so a10 comes before A2 because '1'
// is below '2'. A folder whose name fits the pattern is listed with the files, and the caller must
// tell them apart by the attribute.
TEST(FindFile, ListsMatchesInCaseInsensitiveNameOrderWithTheirKind) {
  TempFolder dir;
  for (const char* n : {"b.wav", "A2.WAV", "a10.wav", "C.Wav", "readme.txt", "d.wave", "_first.wav"}) dir.file(n);
  dir.file("sized.wav", 1234);
  dir.folder("e_folder.wav");
  const std::vector<Found> found = listAll(dir.pattern("*.wav"));
  // Folded to lower case before comparing: '_' (0x5f) comes before 'a'
  // (0x61) but would come after 'A' (0x41) in plain byte order.
  EXPECT_EQ(names(found), (std::vector<std::string>{"_first.wav", "a10.wav", "A2.WAV", "b.wav", "C.Wav",
                                                    "e_folder.wav", "sized.wav"}));
  for (const Found& f : found) {
    const DWORD expected = f.name == "e_folder.wav" ? FILE_ATTRIBUTE_DIRECTORY : 0u;
    // Only the directory bit is compared; the other attribute bits are left open.
    EXPECT_EQ(f.attributes & FILE_ATTRIBUTE_DIRECTORY, expected) << f.name;
    if (f.name == "sized.wav") {
      EXPECT_EQ(f.size, 1234u);
    }
  }
}

// Ignoring case, the three spellings of cab.wav are equal, and byte order decides: 'C' (0x43)
// before 'c' (0x63), then 'A' before 'a'. cab1.wav follows them because '.' (0x2e) is below '1'
// (0x31).
TEST(FindFile, NamesEqualButForCaseComeInByteOrderAfterTheirFoldedNeighbours) {
  TempFolder dir;
  for (const char* n : {"cab.wav", "CAB.wav", "Cab.wav", "cab1.wav", "caa.wav"}) dir.file(n);
  EXPECT_EQ(names(listAll(dir.pattern("*.wav"))),
            (std::vector<std::string>{"caa.wav", "CAB.wav", "Cab.wav", "cab.wav", "cab1.wav"}));
}

TEST(FindFile, FailuresAnswerInvalidAndLeaveTheRecordAlone) {
  TempFolder dir;
  dir.file("only.txt");
  WIN32_FIND_DATAA data;
  // Fills the record with a known byte, so that a write to any part of it by a failed search shows
  // up in the memcmp.
  std::memset(&data, 0x5a, sizeof data);
  const WIN32_FIND_DATAA before = data;
  // The four ways to find nothing: no name fits, the subfolder is missing, the pattern has no file
  // part, and the whole path does not exist.
  for (const std::string& p : {dir.pattern("*.wav"), dir.pattern("missing/*.wav"), dir.pattern(""),
                               std::string("/no/such/folder/*.wav")}) {
    EXPECT_EQ(FindFirstFileA(p.c_str(), &data), INVALID_HANDLE_VALUE) << p;
    EXPECT_EQ(std::memcmp(&data, &before, sizeof data), 0) << p;
  }
  EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindClose(INVALID_HANDLE_VALUE), 0);
  EXPECT_EQ(FindNextFileA(INVALID_HANDLE_VALUE, &data), 0);
}

// Asking again after the end gives the same answer, and the handle stays open until FindClose,
// which must still succeed.
TEST(FindFile, TheEndOfTheListLeavesTheLastRecordInPlace) {
  TempFolder dir;
  dir.file("one.wav");
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(dir.pattern("*.wav").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "one.wav");
  EXPECT_EQ(FindNextFileA(h, &data), 0);
  EXPECT_EQ(FindNextFileA(h, &data), 0);
  EXPECT_STREQ(data.cFileName, "one.wav");
  EXPECT_EQ(FindClose(h), 1);
}

TEST(FindFile, APatternWithoutAFolderSearchesTheCurrentOne) {
  TempFolder dir;
  dir.file("here.wav");
  // The current folder belongs to the whole process. It is put back before the check, and before
  // dir deletes the folder the process would otherwise be standing in.
  const fs::path previous = fs::current_path();
  fs::current_path(fs::path(dir.pattern("")));
  const std::vector<std::string> found = names(listAll("*.WAV"));
  fs::current_path(previous);
  EXPECT_EQ(found, std::vector<std::string>{"here.wav"});
}

}  // namespace
