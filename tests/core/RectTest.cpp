/*
 * Checks intersection and overlap of integer rectangles. A table of cases drives one parameterised
 * test, and two plain tests pin which call changes the rectangle it is made on: Intersect puts the
 * edges of its own object in order and leaves them so, while Overlaps works on a const object and
 * takes the edges as given.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "core/Core.h"

namespace {

using Rect = math::tRect<int>;

struct RectCase {
  Rect a, b;
  Rect intersection;
  bool overlaps;
};

// GoogleTest finds this by argument-dependent lookup and names a failed case with it, each
// rectangle as left, top, right, bottom.
void PrintTo(const RectCase& c, std::ostream* os) {
  *os << "(" << c.a.left << "," << c.a.top << "," << c.a.right << "," << c.a.bottom << ") with (" << c.b.left << ","
      << c.b.top << "," << c.b.right << "," << c.b.bottom << ")";
}

class RectCases : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectCases, IntersectAndOverlap) {
  const RectCase& c = GetParam();
  // Intersect may reorder the edges of its object, so it runs on a copy of the const case, after
  // Overlaps has seen them as given.
  Rect a = c.a;
  EXPECT_EQ(a.Overlaps(c.b), c.overlaps);
  EXPECT_EQ(a.Intersect(c.b), c.intersection);
}

INSTANTIATE_TEST_SUITE_P(Rects, RectCases,
                         ::testing::Values(RectCase{{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, true},
                                           // touching edges: a zero-width result, but no overlap
                                           RectCase{{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, false},
                                           RectCase{{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 10, 10, 10}, false},
                                           RectCase{{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}, false},
                                           // the other rectangle is used out of order as it is: no
                                           // intersection, while the edge test alone finds an overlap
                                           RectCase{{0, 0, 30, 30}, {20, 0, 10, 10}, {0, 0, 0, 0}, true},
                                           RectCase{{2, 3, 8, 9}, {2, 3, 8, 9}, {2, 3, 8, 9}, true},
                                           RectCase{{2, 3, 2, 9}, {2, 3, 2, 9}, {2, 3, 2, 9}, false},
                                           RectCase{{-20, -20, -5, -5}, {-10, -30, 0, -8}, {-10, -20, -5, -8}, true}));

TEST(Rect, IntersectPutsThisRectangleInOrder) {
  Rect a(10, 10, 0, 0);
  EXPECT_EQ(a.Intersect(Rect(0, 0, 5, 5)), Rect(0, 0, 5, 5));
  EXPECT_EQ(a, Rect(0, 0, 10, 10));

  Rect b(10, 10, 0, 0);  // also when there is no common part
  EXPECT_EQ(b.Intersect(Rect(50, 50, 60, 60)), Rect());
  EXPECT_EQ(b, Rect(0, 0, 10, 10));
}

TEST(Rect, OverlapsTakesRectanglesAsTheyAre) {
  const Rect reversed(10, 10, 0, 0);
  // With its edges in order this would be the argument's own square and would overlap.
  EXPECT_FALSE(reversed.Overlaps(Rect(0, 0, 10, 10)));
  EXPECT_EQ(reversed, Rect(10, 10, 0, 0));
}

}  // namespace
