// Bilinear substitution s = c(1 - z^-1)/(1 + z^-1) for a polynomial of degree
// up to four, without pre-warping (c = 2 x rate, the networks' constant).
#pragma once

// Rows of (1 + z^-1)^(4-k) (1 - z^-1)^k for the coefficient of s^k: the
// digital polynomial d[0] + d[1] z^-1 + ... + d[4] z^-4 is the analog
// polynomial p[0] + p[1] s + ... + p[4] s^4 multiplied by (1 + z^-1)^4.
// cp[k] is c^k (cp[0] = 1).
inline void bilinearFourthOrder(const double p[5], const double cp[5], double d[5]) {
  const double q0 = p[0];
  const double q1 = p[1] * cp[1];
  const double q2 = p[2] * cp[2];
  const double q3 = p[3] * cp[3];
  const double q4 = p[4] * cp[4];
  d[0] = q0 + q1 + q2 + q3 + q4;
  d[1] = 4.0 * q0 + 2.0 * q1 - 2.0 * q3 - 4.0 * q4;
  d[2] = 6.0 * q0 - 2.0 * q2 + 6.0 * q4;
  d[3] = 4.0 * q0 - 2.0 * q1 + 2.0 * q3 - 4.0 * q4;
  d[4] = q0 - q1 + q2 - q3 + q4;
}
