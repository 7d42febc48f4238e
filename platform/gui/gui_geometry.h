// Points and rectangles in frame pixels. A rectangle holds its left and top
// edge and excludes its right and bottom edge.
#pragma once

#include <algorithm>

using CCoord = int;

struct CPoint {
  CCoord h = 0;  // x
  CCoord v = 0;  // y

  constexpr CPoint() = default;
  constexpr CPoint(CCoord x, CCoord y) : h(x), v(y) {}
  constexpr CPoint& offset(CCoord dx, CCoord dy) {
    h += dx;
    v += dy;
    return *this;
  }
  constexpr bool operator==(const CPoint&) const = default;
};

struct CRect {
  CCoord left = 0;
  CCoord top = 0;
  CCoord right = 0;
  CCoord bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
  static constexpr CRect fromSize(CCoord l, CCoord t, CCoord w, CCoord h) { return {l, t, l + w, t + h}; }

  constexpr CCoord width() const { return right - left; }
  constexpr CCoord height() const { return bottom - top; }
  constexpr bool isEmpty() const { return right <= left || bottom <= top; }

  constexpr CRect& offset(CCoord dx, CCoord dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  constexpr CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
  constexpr CRect& inset(CCoord dx, CCoord dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
  }

  constexpr bool pointInside(const CPoint& p) const { return p.h >= left && p.h < right && p.v >= top && p.v < bottom; }

  // Intersection; empty rectangles come out with zero size at a clamped place.
  constexpr CRect& bound(const CRect& other) {
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::max(left, std::min(right, other.right));
    bottom = std::max(top, std::min(bottom, other.bottom));
    return *this;
  }
  constexpr bool rectOverlap(const CRect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  // Smallest rectangle holding both; an empty side is ignored.
  constexpr CRect& unite(const CRect& other) {
    if (other.isEmpty()) return *this;
    if (isEmpty()) return *this = other;
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
  }

  constexpr bool operator==(const CRect&) const = default;
};
