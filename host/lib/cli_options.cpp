/*
 * Turns command-line text into numbers with from_chars, which ignores the locale, and returns no
 * value for anything malformed; an assignment is built from the two number parsers.
 */
#include "host/lib/cli_options.h"

#include <charconv>
#include <cmath>
#include <limits>

std::optional<std::int32_t> parseInt32(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // "12abc" parses as 12 but stops before the end, so it is refused; so are a leading space or
  // plus sign.
  if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> parseNumber(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars accepts "inf" and "nan", hence the finite check.
  if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<ParameterAssignment> parseAssignment(std::string_view text) {
  // Splits at the first '=': "1=2=3" leaves "2=3" as the value, which fails.
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const auto index = parseInt32(text.substr(0, equals));
  const auto value = parseNumber(text.substr(equals + 1));
  if (!index || *index < 0 || !value) return std::nullopt;
  // Tested before narrowing: 1e39 is a finite double but too large for a float.
  if (std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return ParameterAssignment{*index, static_cast<float>(*value)};
}
