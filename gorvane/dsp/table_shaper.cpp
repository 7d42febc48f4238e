/*
 * Maps a sample through a tabulated curve: inputs past the limits take an end row's y, others a
 * cubic over four neighbouring rows.
 */
#include "gorvane/dsp/table_shaper.h"

#include <algorithm>
#include <cmath>

#include "gorvane/dsp/shaper_table.h"

namespace {

using namespace table_shaper;

double rowX(int k) { return kShaperTable[2 * k]; }
double rowY(int k) { return kShaperTable[2 * k + 1]; }

}  // namespace

void TableShaper::process(double& sample) {
  double x = sample;
  if (std::isnan(x)) x = 0.0;
  if (x <= kClampLow) {
    sample = rowY(0);
    return;
  }
  if (x >= kClampHigh) {
    sample = rowY(kShaperRows - 1);
    return;
  }
  // x = 0.05 gives 1999.5, hence row 1999 and t near 0.5.
  const int k = std::clamp(static_cast<int>(std::floor(kRowsPerUnit * x + kRowOfZero)), kFirstRow, kLastRow);
  const double t = (x - rowX(k)) / (rowX(k + 1) - rowX(k));
  const double p0 = (k <= 1) ? 0.0 : rowY(k - 1);
  const double p1 = rowY(k);
  const double p2 = rowY(k + 1);
  const double p3 = rowY(k + 2);
  const double m1 = (p2 - p0) / 2.0;
  const double m2 = (p3 - p1) / 2.0;
  // t = 0 yields p1 and t = 1 yields p2, so neighbouring intervals join without a jump.
  sample = p1 + m1 * t + (3.0 * (p2 - p1) - 2.0 * m1 - m2) * t * t +
           (2.0 * (p1 - p2) + m1 + m2) * t * t * t;
}
