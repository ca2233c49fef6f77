// Integer points and rectangles of the user interface.
#pragma once

#include <utility>

namespace math {

// A point; it carries drawing offsets and has no operations of its own.
template <typename T>
struct vector2 {
  T x{};
  T y{};

  vector2() = default;
  vector2(T x_, T y_) : x(x_), y(y_) {}
};

// A rectangle given by its edges. It is "in order" when left <= right and
// top <= bottom; (0, 0, 0, 0) stands for "no common part".
template <typename T>
struct tRect {
  T left{};
  T top{};
  T right{};
  T bottom{};

  tRect() = default;
  tRect(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}

  // The common part of this rectangle and other. Puts this rectangle in order
  // first (in place, on every call); other is taken as it is. Touching edges
  // give a rectangle of zero width or height, no common part the all-zero one.
  tRect Intersect(const tRect& other) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    tRect r(left > other.left ? left : other.left, top > other.top ? top : other.top,
            right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom);
    if (r.left <= r.right && r.top <= r.bottom) return r;
    return tRect();
  }

  // True when the two share an area; touching rectangles do not overlap.
  bool Overlaps(const tRect& other) const {
    return other.left < right && left < other.right && other.top < bottom && top < other.bottom;
  }

  bool operator==(const tRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const tRect& o) const { return !(*this == o); }
};

}  // namespace math
