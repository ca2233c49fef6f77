// The point walks shared by the page and the raster context: Bresenham
// lines with both ends included, and the ellipse steps from the middle row.
#pragma once

#include <cstdint>

namespace Vek::Graphic {

// plot(x, y) for every point from (x, y) to (ex, ey).
template <typename Plot>
void LineWalk(int64_t x, int64_t y, int64_t ex, int64_t ey, Plot plot) {
  const int64_t sx = ex >= x ? 1 : -1, sy = ey >= y ? 1 : -1;
  const int64_t ax = 2 * (ex > x ? ex - x : x - ex), ay = 2 * (ey > y ? ey - y : y - ey);
  plot(x, y);
  // One step a point along the major axis (the longer one), one along the
  // minor axis whenever the error has reached it.
  auto walk = [&](int64_t& major, int64_t end, int64_t majorStep, int64_t majorSpan, int64_t& minor, int64_t minorStep,
                  int64_t minorSpan) {
    int64_t d = minorSpan - majorSpan / 2;
    while (major != end) {
      major += majorStep;
      if (d >= 0) {
        minor += minorStep;
        d -= majorSpan;
      }
      d += minorSpan;
      plot(x, y);
    }
  };
  if (ax > ay)
    walk(x, ex, sx, ax, y, sy, ay);
  else
    walk(y, ey, sy, ay, x, sx, ax);
}

// step(left, right, yu, yd) at each step of the ellipse walk from the right
// end of the middle row: the rows yu above and yd below reach from left to
// right. The two ends of the middle row are the caller's.
template <typename Step>
void EllipseWalk(int64_t cx, int64_t cy, int64_t rx, int64_t ry, Step step) {
  int64_t x = rx, left = cx - rx, right = cx + rx, yd = cy, yu = cy;
  int64_t a = 0, e = ry * ry * rx, s = 2 * ry * ry * rx;
  const int64_t p = 2 * rx * rx, q = 2 * ry * ry;
  while (x > 0) {
    bool stepX = true;
    if (e > 0) {
      --yu;
      ++yd;
      a += p;
      e -= a;
      stepX = e <= 0;
    }
    if (stepX) {
      s -= q;
      --x;
      --right;
      ++left;
      e += s;
    }
    step(left, right, yu, yd);
  }
}

}  // namespace Vek::Graphic
