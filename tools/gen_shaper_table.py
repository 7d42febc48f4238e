#!/usr/bin/env python3
"""Writes gorvane/dsp/shaper_table.cpp, the output-stage transfer curve.

The curve is known at the rows listed in KNOWN below (x: y, every 0.1 from
-2.0 to 2.0 and sparse rows outside). The table has 4000 rows on the grid
x_k = -199.9 + 0.1*k. Known rows are written exactly as listed; the others
are filled by monotone piecewise-cubic Hermite interpolation (Fritsch-Carlson
slopes), which passes through every known row and never overshoots between
two of them, so the curve stays monotone wherever the known rows are.

Usage: python3 tools/gen_shaper_table.py [output path]
Standard library only.
"""
import sys
from pathlib import Path

ROWS = 4000
FIRST_X_TENTHS = -1999  # x_0 = -199.9

# (x, y) with y kept as its literal text so that it is reproduced exactly.
KNOWN = [
    ("-199.9", "0.41458735"), ("-199.8", "0.413706406"), ("-199.7", "0.414011853"),
    ("-199.6", "0.413912008"), ("-199.5", "0.413945302"), ("-199.0", "0.413936968"),
    ("-190.0", "0.413936643"), ("-180.0", "0.413936235"), ("-150.0", "0.413935013"),
    ("-100.0", "0.413932976"), ("-50.0", "0.413930938"), ("-20.0", "0.413929715"),
    ("-10.0", "0.413929307"), ("-6.0", "0.413928912"), ("-5.0", "0.413925389"),
    ("-4.0", "0.413874066"), ("-3.0", "0.413267031"), ("-2.5", "0.412076355"),
    ("-2.0", "0.4095088"), ("-1.9", "0.408736001"), ("-1.8", "0.40784095"),
    ("-1.7", "0.406796801"), ("-1.6", "0.405557379"), ("-1.5", "0.403934749"),
    ("-1.4", "0.401868168"), ("-1.3", "0.399281167"), ("-1.2", "0.39597021"),
    ("-1.1", "0.391601769"), ("-1.0", "0.385604632"), ("-0.9", "0.376933646"),
    ("-0.8", "0.363575359"), ("-0.7", "0.341727691"), ("-0.6", "0.306025499"),
    ("-0.5", "0.254750908"), ("-0.4", "0.19486097"), ("-0.3", "0.135846425"),
    ("-0.2", "0.083727749"), ("-0.1", "0.03998617"), ("0.0", "0.001348233"),
    ("0.1", "-0.038798192"), ("0.2", "-0.087562953"), ("0.3", "-0.148712373"),
    ("0.4", "-0.219216745"), ("0.5", "-0.287433471"), ("0.6", "-0.337232192"),
    ("0.7", "-0.36562355"), ("0.8", "-0.38131396"), ("0.9", "-0.390774763"),
    ("1.0", "-0.397022777"), ("1.1", "-0.401443182"), ("1.2", "-0.404729249"),
    ("1.3", "-0.40642492"), ("1.4", "-0.406731264"), ("1.5", "-0.406860787"),
    ("1.6", "-0.406989627"), ("1.7", "-0.407091969"), ("1.8", "-0.407185109"),
    ("1.9", "-0.40726876"), ("2.0", "-0.407345927"),
    ("2.5", "-0.407666036"), ("3.0", "-0.407920747"), ("4.0", "-0.408327693"),
    ("5.0", "-0.408655918"), ("6.0", "-0.408935902"), ("8.0", "-0.409404075"),
    ("10.0", "-0.409792575"), ("15.0", "-0.410561678"), ("20.0", "-0.411159393"),
    ("30.0", "-0.412073299"), ("40.0", "-0.412764481"), ("50.0", "-0.413314774"),
    ("60.0", "-0.413763044"), ("80.0", "-0.414426681"), ("100.0", "-0.414829698"),
    ("120.0", "-0.415014875"), ("150.0", "-0.415081052"), ("170.0", "-0.415087091"),
    ("180.0", "-0.415087796"), ("190.0", "-0.415087951"), ("199.9", "-0.415087845"),
    ("200.0", "-0.415087843"),
]


def row_of(x_text):
    """Row index of an x given to one decimal."""
    tenths = round(float(x_text) * 10)
    return tenths - FIRST_X_TENTHS


def x_text_of(k):
    tenths = k + FIRST_X_TENTHS
    sign = "-" if tenths < 0 else ""
    return f"{sign}{abs(tenths) // 10}.{abs(tenths) % 10}"


def pchip_slopes(xs, ys):
    """Fritsch-Carlson slopes: zero at local extrema, weighted harmonic mean
    of the neighbouring secants elsewhere; end slopes by the usual
    three-point rule, limited so that the end intervals stay monotone."""
    n = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    delta = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    d = [0.0] * n
    for i in range(1, n - 1):
        if delta[i - 1] * delta[i] <= 0.0:
            d[i] = 0.0
        else:
            w1 = 2.0 * h[i] + h[i - 1]
            w2 = h[i] + 2.0 * h[i - 1]
            d[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i])

    def end_slope(h0, h1, d0, d1):
        s = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1)
        if s * d0 <= 0.0:
            return 0.0
        if d0 * d1 <= 0.0 and abs(s) > abs(3.0 * d0):
            return 3.0 * d0
        return s

    d[0] = end_slope(h[0], h[1], delta[0], delta[1])
    d[-1] = end_slope(h[-1], h[-2], delta[-1], delta[-2])
    return d


def hermite(x, x0, x1, y0, y1, d0, d1):
    h = x1 - x0
    t = (x - x0) / h
    t2 = t * t
    t3 = t2 * t
    return ((2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * d0
            + (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * h * d1)


def build_rows():
    known = sorted((row_of(x), y) for x, y in KNOWN)
    ks = [k for k, _ in known]
    if ks[0] != 0 or ks[-1] != ROWS - 1 or len(set(ks)) != len(ks):
        raise SystemExit("known rows must cover both ends once each")
    # Interpolate on the row index: the grid is uniform, and this keeps the
    # arithmetic exact in x.
    xs = [float(k) for k in ks]
    ys = [float(y) for _, y in known]
    slopes = pchip_slopes(xs, ys)
    literal = dict(known)
    rows = []
    seg = 0
    for k in range(ROWS):
        if k in literal:
            rows.append((x_text_of(k), literal[k]))
            continue
        while ks[seg + 1] < k:
            seg += 1
        y = hermite(float(k), xs[seg], xs[seg + 1], ys[seg], ys[seg + 1],
                    slopes[seg], slopes[seg + 1])
        rows.append((x_text_of(k), repr(y)))
    return rows


def main():
    root = Path(__file__).resolve().parent.parent
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "gorvane/dsp/shaper_table.cpp"
    lines = [
        "// Generated by tools/gen_shaper_table.py; edit the generator, not this file.",
        "// Rows (x, y): x_k = -199.9 + 0.1*k; known rows exact, the rest monotone",
        "// cubic Hermite interpolation between them.",
        '#include "gorvane/dsp/shaper_table.h"',
        "",
        "const std::array<double, 2 * kShaperRows> kShaperTable = {",
    ]
    for x, y in build_rows():
        lines.append(f"    {x}, {y},")
    lines.append("};")
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
