// Static output-stage transfer curve read from kShaperTable with Catmull-Rom
// interpolation between rows; constant beyond +-180.
#pragma once

struct TableShaper {
  // Replaces the sample by the curve's value. Stateless; safe for any input:
  // NaN is read as 0 (the silent chain's input), so no index is ever formed
  // from a NaN.
  static void process(double& sample);
};
