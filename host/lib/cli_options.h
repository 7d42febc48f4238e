// Strict parsing of command-line values: the whole text must be the number,
// so "0.5x" or "" is rejected rather than read as far as it goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<std::int32_t> parseInt32(std::string_view text);
// A finite decimal number.
std::optional<double> parseNumber(std::string_view text);

struct ParameterAssignment {
  std::int32_t index;
  float value;
};

// "INDEX=VALUE", e.g. "12=0.75": a non-negative index and a finite value
// that fits a float.
std::optional<ParameterAssignment> parseAssignment(std::string_view text);
