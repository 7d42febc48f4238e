// What the data of a drop becomes for the views: a URI list gives the local
// files it names, text gives one text item. The bytes come from another
// program and are not trusted. No window system here, so it is tested alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/c_drag_container.h"

namespace drop_data {

// Larger drops are refused rather than read in parts.
inline constexpr std::size_t kMaxBytes = 64 * 1024;

enum class Format { kUriList, kText };

// The local path a file URI names (percent-escapes decoded); empty when uri
// is no file URI, names another machine than hostName, is malformed or
// decodes to a NUL byte. Accepts file:///p, file://localhost/p,
// file://hostName/p and file:/p.
std::string filePathOfUri(std::string_view uri, std::string_view hostName);

// The items of a drop: for a URI list (lines ended by CRLF or LF, # starts
// a comment) one file item per local file URI in order, other URIs skipped;
// for text one text item up to its first NUL, none when that is empty.
// Nullopt when bytes is longer than kMaxBytes.
std::optional<CDragContainer> containerFor(Format format, std::string_view bytes, std::string_view hostName);

}  // namespace drop_data
