// Small complex nodal analysis for checking the passive networks: the
// network's voltage ratio is solved from its elements at one frequency,
// independently of any expanded transfer-function coefficients.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

namespace nodal {

using cplx = std::complex<double>;

inline constexpr int kGround = -1;
inline constexpr int kInput = -2;  // driven by an ideal 1 V source

// Elements between nodes 0..nodes-1, kGround and kInput. A zero resistance
// (a pot at its end stop) joins its two nodes into one.
class Circuit {
 public:
  explicit Circuit(int nodes) : n_(nodes), parent_(nodes + 2) {
    for (int i = 0; i < n_ + 2; ++i) parent_[i] = i;
  }

  void resistor(int a, int b, double ohm) {
    if (ohm == 0.0) {
      parent_[find(index(a))] = find(index(b));
    } else {
      elements_.push_back({index(a), index(b), 1.0 / ohm, false});
    }
  }
  void capacitor(int a, int b, double farad) {
    elements_.push_back({index(a), index(b), farad, true});
  }

  // Voltage of node at the complex frequency s (Gaussian elimination with
  // partial pivoting on the nodal admittance matrix).
  cplx voltage(int node, cplx s) const {
    const int ground = find(n_), input = find(n_ + 1);
    std::vector<int> unknown(n_ + 2, -1);
    int count = 0;
    for (int i = 0; i < n_; ++i) {
      const int r = find(i);
      if (r != ground && r != input && unknown[r] < 0) unknown[r] = count++;
    }
    const int want = find(index(node));
    if (want == ground) return 0.0;
    if (want == input) return 1.0;
    std::vector<cplx> m(count * count), v(count);
    for (const Element& e : elements_) {
      const cplx y = e.capacitive ? s * e.value : cplx(e.value);
      const int ra = find(e.a), rb = find(e.b);
      for (auto [p, q] : {std::pair{ra, rb}, std::pair{rb, ra}}) {
        const int i = unknown[p];
        if (i < 0) continue;
        m[i * count + i] += y;
        if (unknown[q] >= 0) {
          m[i * count + unknown[q]] -= y;
        } else if (q == input) {
          v[i] += y;
        }
      }
    }
    for (int col = 0; col < count; ++col) {
      int pivot = col;
      for (int r = col + 1; r < count; ++r)
        if (std::abs(m[r * count + col]) > std::abs(m[pivot * count + col])) pivot = r;
      for (int k = 0; k < count; ++k) std::swap(m[col * count + k], m[pivot * count + k]);
      std::swap(v[col], v[pivot]);
      for (int r = col + 1; r < count; ++r) {
        const cplx f = m[r * count + col] / m[col * count + col];
        for (int k = col; k < count; ++k) m[r * count + k] -= f * m[col * count + k];
        v[r] -= f * v[col];
      }
    }
    for (int r = count - 1; r >= 0; --r) {
      cplx acc = v[r];
      for (int k = r + 1; k < count; ++k) acc -= m[r * count + k] * v[k];
      v[r] = acc / m[r * count + r];
    }
    return v[unknown[want]];
  }

 private:
  struct Element {
    int a, b;
    double value;  // siemens, or farad when capacitive
    bool capacitive;
  };
  int index(int node) const { return node == kGround ? n_ : node == kInput ? n_ + 1 : node; }
  int find(int i) const {
    while (parent_[i] != i) i = parent_[i];
    return i;
  }

  int n_;
  std::vector<int> parent_;
  std::vector<Element> elements_;
};

// Analog frequency (rad/s) that the bilinear transform with constant
// c = 2 x rate maps to the digital frequency f (Hz).
inline double prewarped(double f, double rate) {
  return 2.0 * rate * std::tan(std::numbers::pi * f / rate);
}

// Digital response sum(b_k z^-k) / sum(a_k z^-k) at f (Hz), z = e^{i 2 pi f / rate}.
inline cplx digitalResponse(const double* b, const double* a, int count, double f,
                            double rate) {
  const cplx zInv = std::polar(1.0, -2.0 * std::numbers::pi * f / rate);
  cplx num = 0.0, den = 0.0, zk = 1.0;
  for (int k = 0; k < count; ++k) {
    num += b[k] * zk;
    den += a[k] * zk;
    zk *= zInv;
  }
  return num / den;
}

// Complex gain at f (Hz) of a block run sample by sample: a sine at f is run
// for settle samples, then projected over periods whole periods. f must give
// an integer number of samples per period.
template <typename Step>
cplx measuredResponse(Step step, double f, double rate, int settle, int periods) {
  const int period = static_cast<int>(std::lround(rate / f));
  const double omega = 2.0 * std::numbers::pi * f / rate;
  cplx acc = 0.0;
  for (int n = 0; n < settle + periods * period; ++n) {
    const double y = step(std::sin(omega * n));
    if (n >= settle) acc += y * std::polar(1.0, -omega * n);
  }
  // sin = (e^{iwn} - e^{-iwn}) / 2i, so the projection gives H / 2i.
  return acc * cplx(0.0, 2.0) / static_cast<double>(periods * period);
}

}  // namespace nodal
