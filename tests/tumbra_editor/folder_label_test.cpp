// The path label's shortening of a slot folder, and its fallbacks.
#include "tumbra/tumbra_folder_label.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The length passed counts the terminator, and the output is far larger than a label, so the
// results show the shortening rule and not a cut by the buffer.
std::string label(const std::string& folder) {
  char out[1024];
  shortenFolderForLabel(folder.c_str(), folder.size() + 1, '/', out, sizeof out);
  return out;
}

struct LabelCase {
  std::string folder;
  std::string shown;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << '"' << c.folder << '"'; }

class FolderLabel : public ::testing::TestWithParam<LabelCase> {};

// Up to 47 characters may follow the separator. With k30 and k15 the tail is 30 + 1 + 15 + 1 = 47
// and stays whole; with k16 it is 48, so the label starts after the next separator.
TEST_P(FolderLabel, ShowsTheLongestTailAfterASeparatorThatFits) { EXPECT_EQ(label(GetParam().folder), GetParam().shown); }

// Lengths on both sides of the limit: 46 and a closing slash make 47, which fits, while 47 and a
// slash make 48, which leaves only the empty tail.
const std::string k30(30, 'a');
const std::string k15(15, 'b');
const std::string k16(16, 'c');
const std::string k46(46, 'd');
const std::string k47(47, 'e');
const std::string k48(48, 'f');

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderLabel,
    ::testing::Values(LabelCase{"/", ".../"},
                      // 30 + 1 + 15 + 1 characters after the first separator fit.
                      LabelCase{"/" + k30 + "/" + k15 + "/", ".../" + k30 + "/" + k15 + "/"},
                      LabelCase{"/" + k30 + "/" + k16 + "/", ".../" + k16 + "/"},
                      LabelCase{"/" + k46 + "/", ".../" + k46 + "/"},
                      LabelCase{"/x/" + k46 + "/", ".../" + k46 + "/"},
                      LabelCase{"/" + k47 + "/", ".../"},
                      LabelCase{"/" + k47, ".../" + k47},
                      // Fallbacks: no separator, or a last component over 47.
                      LabelCase{"cabs", "cabs"}, LabelCase{k47, k47}, LabelCase{k48, "..." + k48.substr(1)},
                      LabelCase{"/home/" + k48, "..." + k48.substr(1)}, LabelCase{"", ""}));

TEST(FolderLabelBounds, ReadsOnlyTheFolderAndWritesOnlyTheOutput) {
  // An unterminated field: the length stops at its end.
  char field[8];
  // All eight bytes are text, so only the length passed can stop the reading.
  std::memcpy(field, "/ab/cde/", 8);
  char out[64];
  shortenFolderForLabel(field, sizeof field, '/', out, sizeof out);
  EXPECT_STREQ(out, ".../ab/cde/");
  char small[6];
  std::memset(small, 'z', sizeof small);
  shortenFolderForLabel("/ab/cde/", 9, '/', small, sizeof small);
  // Six bytes hold five characters and the terminator.
  EXPECT_STREQ(small, ".../a");
  // out still holds the earlier label, so the empty string below must have been written by this
  // call.
  shortenFolderForLabel(nullptr, 0, '/', out, sizeof out);
  EXPECT_STREQ(out, "");
}

}  // namespace
