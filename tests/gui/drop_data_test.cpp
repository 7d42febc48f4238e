// The data of a drop as the views get it: file URIs of a URI list become
// local paths, text one text item, anything too large nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/c_drag_container.h"
#include "platform/gui/x11/drop_data.h"

namespace {

using drop_data::Format;

// Turns dropped bytes into items and walks them, comparing type and text with what is expected.
// URI decoding is tested first, then containerFor, which builds a CDragContainer from a list or a
// text, then the container's own walk. Items gives the (type, data) pairs one type with its own
// comparison and printing, so a failed check shows the whole list.
struct Items {
  std::vector<std::pair<long, std::string>> list;
  bool operator==(const Items&) const = default;
};

// Walks from first() until a null pointer. Each string is built from the reported size, so a wrong
// size shows up as wrong data.
Items itemsOf(CDragContainer& drag) {
  Items out;
  long size = 0, type = 0;
  for (const char* p = drag.first(size, type); p; p = drag.next(size, type))
    out.list.emplace_back(type, std::string(p, static_cast<std::size_t>(size)));
  return out;
}

void PrintTo(const Items& items, std::ostream* os) {
  for (const auto& [type, data] : items.list) *os << "[" << type << " \"" << data << "\"]";
}

TEST(DropData, FileUriBecomesLocalPath) {
  struct Case {
    const char* uri;
    const char* path;  // empty: not a local file
  };
  // Scheme and host are matched without regard to case, and a host must be absent, localhost or
  // the given name. Escapes are decoded to bytes: %C3%A9 stays two bytes and %2b gives a plus. A
  // broken escape such as "%4" at the end voids the whole URI, with no partial path returned.
  const Case cases[] = {
      {"file:///tmp/cab.wav", "/tmp/cab.wav"},
      {"file://localhost/tmp/cab.wav", "/tmp/cab.wav"},
      {"FILE://LocalHost/x", "/x"},
      {"file://studio/tmp/x", "/tmp/x"},  // this machine's own name
      {"file://STUDIO/tmp/x", "/tmp/x"},
      {"file:/tmp/x", "/tmp/x"},
      {"file:///", "/"},
      {"file:///a%20b/caf%C3%A9%2b.wav", "/a b/caf\xC3\xA9+.wav"},
      {"file:///100%25", "/100%"},
      {"file://elsewhere/tmp/x", ""},
      {"file:tmp/x", ""},
      {"file://", ""},
      {"file://localhost", ""},
      {"file:///x%", ""},
      {"file:///x%4", ""},
      {"file:///x%zz", ""},
      {"file:///x%00y", ""},  // no path holds a NUL
      {"http://example.com/a.wav", ""},
      {"files:///x", ""},
      {"fil", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(drop_data::filePathOfUri(c.uri, "studio"), c.path) << c.uri;
  // Without a known name of its own only local forms count.
  EXPECT_EQ(drop_data::filePathOfUri("file://studio/x", ""), "");
  EXPECT_EQ(drop_data::filePathOfUri("file:///x", ""), "/x");
}

TEST(DropData, ListsAndTextBecomeItems) {
  constexpr long F = CDragContainer::kFile, T = CDragContainer::kText;
  struct Case {
    const char* name;
    Format format;
    std::string bytes;
    Items expected;
  };
  // In the expected values the outer braces are Items, the next its vector, the inner ones a pair.
  // Strings with a NUL are given a length, since a plain literal would end at the NUL: of the five
  // bytes "ab\0cd" only "ab" becomes the item.
  const Case cases[] = {
      {"crlf list", Format::kUriList, "file:///a.wav\r\nfile:///b%20c.wav\r\n", {{{F, "/a.wav"}, {F, "/b c.wav"}}}},
      {"lf, no final end", Format::kUriList, "file:///a\nfile:///b", {{{F, "/a"}, {F, "/b"}}}},
      {"comments", Format::kUriList, "# from a file manager\r\nfile:///a\r\n#file:///b\r\n", {{{F, "/a"}}}},
      {"other schemes skipped", Format::kUriList, "https://x/y.wav\r\nfile:///a\r\nsmb://h/s\r\n", {{{F, "/a"}}}},
      {"blank lines and spaces", Format::kUriList, "\r\n  file:///a \t\r\n\r\n", {{{F, "/a"}}}},
      {"bad escape skips one", Format::kUriList, "file:///a%g0\r\nfile:///b\r\n", {{{F, "/b"}}}},
      {"no file at all", Format::kUriList, "https://x/y\r\n# only this\r\n", {}},
      {"empty list", Format::kUriList, "", {}},
      {"text", Format::kText, "Cabinet 4x12", {{{T, "Cabinet 4x12"}}}},
      {"text keeps its lines", Format::kText, "a\r\nb\n", {{{T, "a\r\nb\n"}}}},
      {"text stops at NUL", Format::kText, std::string("ab\0cd", 5), {{{T, "ab"}}}},
      {"text of a URI stays text", Format::kText, "file:///a", {{{T, "file:///a"}}}},
      {"empty text", Format::kText, "", {}},
      {"leading NUL", Format::kText, std::string("\0x", 2), {}},
  };
  for (const Case& c : cases) {
    auto drag = drop_data::containerFor(c.format, c.bytes, "studio");
    // Input without a usable item still gives a container, an empty one. That keeps it apart from
    // the null returned for too much data.
    ASSERT_TRUE(drag) << c.name;
    EXPECT_EQ(drag->getCount(), static_cast<long>(c.expected.list.size())) << c.name;
    EXPECT_EQ(itemsOf(*drag), c.expected) << c.name;
  }
}

TEST(DropData, RefusesMoreThanTheLimit) {
  for (Format format : {Format::kUriList, Format::kText}) {
    std::string atLimit = "file:///" + std::string(drop_data::kMaxBytes - 8, 'x');
    auto drag = drop_data::containerFor(format, atLimit, "");
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->getCount(), 1);
    EXPECT_FALSE(drop_data::containerFor(format, atLimit + "x", ""));
  }
}

TEST(DragContainer, FirstRestartsTheWalk) {
  CDragContainer drag;
  drag.add(CDragContainer::kFile, "/a.wav");
  drag.add(CDragContainer::kText, "two");
  EXPECT_EQ(drag.getCount(), 2);
  // Odd starting values show that both outputs are really written.
  long size = -5, type = -5;
  ASSERT_STREQ(drag.first(size, type), "/a.wav");
  // The size counts the six characters of "/a.wav" without the terminating NUL.
  EXPECT_EQ(size, 6);
  EXPECT_EQ(type, CDragContainer::kFile);
  ASSERT_STREQ(drag.next(size, type), "two");
  EXPECT_EQ(type, CDragContainer::kText);
  // The end of the walk also resets size and type, so values of the last item do not linger.
  EXPECT_EQ(drag.next(size, type), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(type, CDragContainer::kUnknown);
  EXPECT_STREQ(drag.first(size, type), "/a.wav");

  CDragContainer empty;
  EXPECT_EQ(empty.getCount(), 0);
  // type still holds kFile from the walk above, so the check below proves that an empty container
  // overwrites it.
  EXPECT_EQ(empty.first(size, type), nullptr);
  EXPECT_EQ(type, CDragContainer::kUnknown);
}

}  // namespace
