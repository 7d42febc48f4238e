// Static output-stage transfer curve read from kShaperTable with Catmull-Rom
// interpolation between rows; constant beyond +-180.
#pragma once

namespace table_shaper {

inline constexpr double kClampLow = -180.0;   // at or below: the first row's y
inline constexpr double kClampHigh = 180.0;   // at or above: the last row's y
inline constexpr double kRowsPerUnit = 10.0;  // grid step 0.1
inline constexpr double kRowOfZero = 1999.0;  // x_1999 = 0.0
// Rows that -180 < x < 180 can select; the clamp only catches rounding of
// 10*x + 1999 right at the limits.
inline constexpr int kFirstRow = 199;
inline constexpr int kLastRow = 3798;

}  // namespace table_shaper

struct TableShaper {
  // Replaces the sample by the curve's value. Stateless; safe for any input:
  // NaN is read as 0 (the silent chain's input), so no index is ever formed
  // from a NaN.
  static void process(double& sample);
};
