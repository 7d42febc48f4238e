/*
 * Turns the raw bytes of a drop into drag items in two layers: containerFor splits and filters the
 * bytes, and filePathOfUri reduces each remaining line to a path. An empty path means rejection,
 * so a bad line is skipped while its neighbours are still used. Only oversized input yields
 * nullopt; a drop with nothing usable yields an empty container.
 */
#include "platform/gui/x11/drop_data.h"

namespace drop_data {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Empty on a broken escape or an escaped NUL (no path can hold one).
std::string percentDecoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return {};
    int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return {};
    // Example: %2F gives hi 2 and lo 15, so 2 * 16 + 15 = 47, the character '/'.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace

std::string filePathOfUri(std::string_view uri, std::string_view hostName) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() || !equalNoCase(uri.substr(0, kScheme.size()), kScheme)) return {};
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return {};
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equalNoCase(host, "localhost") && !(hostName.size() && equalNoCase(host, hostName)))
      return {};
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return {};
  // Decoding waits until the host has been split off, so an escaped slash cannot shift where the
  // path begins.
  return percentDecoded(rest);
}

std::optional<CDragContainer> containerFor(Format format, std::string_view bytes, std::string_view hostName) {
  if (bytes.size() > kMaxBytes) return std::nullopt;
  CDragContainer drag;
  if (format == Format::kText) {
    std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (!text.empty()) drag.add(CDragContainer::kText, std::string(text));
    return drag;
  }
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = trimmed(bytes.substr(0, end));
    // A last line without LF leaves end at npos; adding one to that would wrap to zero and the
    // loop would never finish.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string path = filePathOfUri(line, hostName);
    if (!path.empty()) drag.add(CDragContainer::kFile, std::move(path));
  }
  return drag;
}

}  // namespace drop_data
