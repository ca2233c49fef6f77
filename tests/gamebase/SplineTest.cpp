/*
 * Checks a spline's list of points: how points are inserted, how two flags make the second control
 * point follow the first, and how the list is read from XML. InsertPoint applies the flags as it
 * stores a point, so the tests pass in raw control points and compare what the list then holds.
 * FromXML rebuilds the point list from an element and logs each number it can't use, which is why
 * its tests run with a log open. The second list and the built flag are carried by copies but left
 * alone by FromXML.
 */
#include "gamebase/Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/XML.h"
#include "tests/core/ViewerLog.h"
#include "tests/gamebase/GamebaseTestSupport.h"

using Vek::Strings::XMLElement;

namespace {

CSpline::tSplinePoint Point(CSpline::tVector p, CSpline::tVector c1, CSpline::tVector c2, bool align, bool match) {
  CSpline::tSplinePoint point;
  point.position = p;
  point.control1 = c1;
  point.control2 = c2;
  point.align = align;
  point.match = match;
  return point;
}

// The second control point the spline gives a point inserted with the flags.
CSpline::tVector Adjusted(const CSpline::tSplinePoint& point) {
  CSpline spline;
  spline.InsertPoint(point, 0);
  return spline.points[0].control2;
}

// The tolerance is absolute and suits small coordinates only; the test with huge ones compares
// relative to the size of the value instead.
void ExpectNear(const CSpline::tVector& got, const CSpline::tVector& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

}  // namespace

TEST(Spline, InsertPointPlacesThePointAndAnswersItsPosition) {
  CSpline spline;
  const CSpline::tSplinePoint a = Point({1, 0, 0}, {}, {}, false, false);
  const CSpline::tSplinePoint b = Point({2, 0, 0}, {}, {}, false, false);
  const CSpline::tSplinePoint c = Point({3, 0, 0}, {}, {}, false, false);
  EXPECT_EQ(spline.InsertPoint(a, 0), 0u);
  // An index past the end appends, and the answer is the position the point really got: 1 here,
  // not 5. The next insert at 1 pushes this point to position 2.
  EXPECT_EQ(spline.InsertPoint(c, 5), 1u);
  EXPECT_EQ(spline.InsertPoint(b, 1), 1u);
  EXPECT_EQ(spline.InsertPoint(c, 0xFFFFFFFFu), 3u);
  ASSERT_EQ(spline.points.size(), 4u);
  EXPECT_EQ(spline.points[0].position.x, 1.0f);
  EXPECT_EQ(spline.points[1].position.x, 2.0f);
  EXPECT_EQ(spline.points[2].position.x, 3.0f);
}

TEST(Spline, TheFlagsTurnAndScaleTheSecondControlPoint) {
  struct Case {
    const char* what;
    CSpline::tSplinePoint point;
    CSpline::tVector control2;
  };
  // In the first four cases the first control point lies 5 to the left of the position and the
  // second lies 10 above it. Align turns the second to the right and keeps its distance, giving x
  // = 10 + 10. Match keeps it above but at distance 5, giving y = 10 + 5. A control point on the
  // position has no direction: align then pulls the second onto the position, and a second that
  // already lies there stays, even with both flags, where the mirror would be (2, 4, 6).
  const Case cases[] = {
      {"no flag", Point({10, 10, 0}, {5, 10, 0}, {10, 20, 0}, false, false), {10, 20, 0}},
      {"align: distance kept, direction turned", Point({10, 10, 0}, {5, 10, 0}, {10, 20, 0}, true, false), {20, 10, 0}},
      {"match: direction kept, distance taken", Point({10, 10, 0}, {5, 10, 0}, {10, 20, 0}, false, true), {10, 15, 0}},
      {"both: the mirror of the first", Point({10, 10, 0}, {5, 10, 0}, {10, 20, 0}, true, true), {15, 10, 0}},
      {"align with the first control point on the position",
       Point({10, 10, 0}, {10, 10, 0}, {10, 20, 0}, true, false),
       {10, 10, 0}},
      {"both with the second control point on the position",
       Point({1, 2, 3}, {0, 0, 0}, {1, 2, 3}, true, true),
       {1, 2, 3}},
      {"match with the second control point on the position",
       Point({1, 2, 3}, {0, 0, 0}, {1, 2, 3}, false, true),
       {1, 2, 3}},
      {"three dimensions", Point({0, 0, 0}, {0, 0, -2}, {0, 3, 0}, true, false), {0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(Adjusted(c.point), c.control2);
  }
  // The first control point never changes.
  CSpline spline;
  // The case with both flags is used, as it moves the second control point the most freely, in
  // direction and in distance.
  spline.InsertPoint(cases[3].point, 0);
  EXPECT_EQ(spline.points[0].control1, cases[3].point.control1);
}

// Coordinates near the largest float: lengths and sums that leave the float
// range still give finite control points, the nearest ones there are.
TEST(Spline, HugeCoordinatesGiveFiniteControlPoints) {
  // Just below the largest float, so that doubling it, or taking the length of a vector with two
  // such parts, leaves the float range.
  constexpr float big = 3.4e38f;
  constexpr float most = std::numeric_limits<float>::max();
  struct Case {
    const char* what;
    CSpline::tSplinePoint point;
    CSpline::tVector control2;
  };
  // In the align case the two far points are about 6.8e38 apart, which no float holds, yet the
  // direction must come out right; the step of 1 is then lost in rounding and x stays -big. In the
  // match case the distance is about 4.8e38, so the result stops at the largest float. The last
  // mirror would lie at three times big and is held at the largest float in x and y alike.
  const Case cases[] = {
      {"both: the mirror of a far first control point",
       Point({0, 0, 0}, {-big, 0, 0}, {0, big, 0}, true, true),
       {big, 0, 0}},
      {"align: a distance of 1 turned along a far direction",
       Point({-big, 0, 0}, {big, 0, 0}, {-big, 1, 0}, true, false),
       {-big, 0, 0}},
      {"match: a far distance taken", Point({0, 0, 0}, {big, big, 0}, {0, -1, 0}, false, true), {0, -most, 0}},
      {"both: the mirror lies beyond the float range",
       Point({big, big, 0}, {-big, -big, 0}, {big, 0, 0}, true, true),
       {most, most, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CSpline::tVector got = Adjusted(c.point);
    for (float v : {got.x, got.y, got.z}) EXPECT_TRUE(std::isfinite(v)) << v;
    // The comparison allows a few units in the last place, since a fixed tolerance would mean
    // nothing at this size.
    EXPECT_FLOAT_EQ(got.x, c.control2.x);
    EXPECT_FLOAT_EQ(got.y, c.control2.y);
    EXPECT_FLOAT_EQ(got.z, c.control2.z);
  }
}

TEST(Spline, CopiesCarryBothListsAndTheFlag) {
  CSpline spline;
  spline.InsertPoint(Point({1, 2, 3}, {}, {}, false, true), 0);
  spline.extra.push_back({4, 5, 6});
  spline.built = 1;
  CSpline copy(spline);
  EXPECT_EQ(copy.points, spline.points);
  EXPECT_EQ(copy.extra, spline.extra);
  EXPECT_EQ(copy.built, 1);
  // Changing the copy shows that it owns its list: the original must still hold 4.
  copy.extra[0].Zero();
  EXPECT_EQ(copy.extra[0], CSpline::tVector{});
  EXPECT_EQ(spline.extra[0].x, 4.0f);
}

// Opens the log before each test, so that a test can check which lines FromXML wrote or that it
// wrote none.
class SplineXML : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(log_.Open()); }
  TestViewer::ViewerLog log_;
};

TEST_F(SplineXML, TheFixtureReadsItsPointsWithBothFlags) {
  XML doc;
  ASSERT_TRUE(doc.Load(GamebaseTest::DataFile("spline.xml").c_str()));
  CSpline spline;
  // Both are set before the read to show that FromXML replaces the points and nothing else.
  spline.built = 1;
  spline.extra.push_back({1, 1, 1});
  ASSERT_TRUE(spline.FromXML(doc.FindElement("Spline")));
  EXPECT_TRUE(log_.Lines().empty());
  ASSERT_EQ(spline.points.size(), 3u);
  const CSpline::tSplinePoint& first = spline.points[0];
  EXPECT_TRUE(first.align && first.match);
  ExpectNear(first.position, {10, 10, 0});
  ExpectNear(first.control1, {5, 10, 0});
  ExpectNear(first.control2, {15, 10, 0});
  // A first control point on the position puts the second one there too.
  ExpectNear(spline.points[1].control2, {0, 0, 0});
  ExpectNear(spline.points[2].position, {-2.5f, 10, 0});
  ExpectNear(spline.points[2].control2, {-2.5f, 20, 0});
  // The second list and the flag stay.
  EXPECT_EQ(spline.extra.size(), 1u);
  EXPECT_EQ(spline.built, 1);
}

TEST_F(SplineXML, OtherElementsGiveFalseAndNoPoints) {
  CSpline spline;
  spline.InsertPoint(Point({}, {}, {}, false, false), 0);
  // Element names are matched with their case, so "spline" is not accepted. The point inserted
  // beforehand must be gone all the same: a failed read empties the list and does not keep the old
  // one.
  XMLElement lower("spline");
  lower.CreateChild("Point", "");
  EXPECT_FALSE(spline.FromXML(&lower));
  EXPECT_TRUE(spline.points.empty());
  spline.InsertPoint(Point({}, {}, {}, false, false), 0);
  EXPECT_FALSE(spline.FromXML(nullptr));
  EXPECT_TRUE(spline.points.empty());
  XMLElement empty("Spline");
  // The outer name is right, so the answer is true, but the child in lower case is passed over and
  // gives no point. True therefore does not promise that there are points.
  empty.CreateChild("point", "");
  EXPECT_TRUE(spline.FromXML(&empty));
  EXPECT_TRUE(spline.points.empty());
}

TEST_F(SplineXML, MissingOrBadNumbersCountAsZeroAndAreLogged) {
  XML doc;
  // The four bad values cover letters only, a number beyond the float range, a lone sign and
  // digits followed by a letter. The last is refused whole and not read as 12. X and ControlY1 are
  // good and must come through beside them.
  const char text[] =
      "<Spline><Point X=\"4\" Y=\"abc\" ControlX1=\"1e999\" ControlY1=\"3\" ControlX2=\"-\" "
      "ControlY2=\"12x\"/></Spline>";
  ASSERT_TRUE(doc.Parse(text, sizeof(text) - 1));
  CSpline spline;
  ASSERT_TRUE(spline.FromXML(doc.FindElement("Spline")));
  ASSERT_EQ(spline.points.size(), 1u);
  ExpectNear(spline.points[0].position, {4, 0, 0});
  ExpectNear(spline.points[0].control1, {0, 3, 0});
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{
                              "CSpline::FromXML Point 0: Y \"abc\" is no number, 0 taken\n",
                              "CSpline::FromXML Point 0: ControlX1 \"1e999\" is no number, 0 taken\n",
                              "CSpline::FromXML Point 0: ControlX2 \"-\" is no number, 0 taken\n",
                              "CSpline::FromXML Point 0: ControlY2 \"12x\" is no number, 0 taken\n",
                          }));
  // The lines of the first read are dropped, so the four counted below belong to the element
  // without control points, one line for each missing coordinate.
  log_.Clear();
  XMLElement bare("Spline");
  XMLElement* point = bare.CreateChild("Point", "");
  point->SetAttribute("X", "1");
  point->SetAttribute("Y", "2");
  ASSERT_TRUE(spline.FromXML(&bare));
  // The size is still 1, because the second read starts the list anew. The element names neither
  // flag, yet the second control point comes out mirrored, so both count as set when they are
  // absent.
  ASSERT_EQ(spline.points.size(), 1u);
  ExpectNear(spline.points[0].position, {1, 2, 0});
  ExpectNear(spline.points[0].control2, {2, 4, 0});  // the mirror of the first control point, (0, 0)
  EXPECT_EQ(log_.Lines().size(), 4u);
  EXPECT_EQ(log_.Lines()[0], "CSpline::FromXML Point 0 has no ControlX1, 0 taken\n");
}
