#include "tools/lib/MapReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An empty map with no expected hearts and no fixed places, so that each
// test sees only the failures its own tiles cause.
struct Fixture {
  Tools::MapData map;
  Tools::MapExpectations expect{0, 0, {}};

  std::vector<std::string> Failures() const { return Tools::ReportMap(map, expect).failures; }
  void Column(int x, int from, int to, int code) {
    for (int y = from; y <= to; ++y) map.At(x, y) = code;
  }
  void Row(int y, int from, int to, int code) {
    for (int x = from; x <= to; ++x) map.At(x, y) = code;
  }
};

bool Mentions(const std::vector<std::string>& failures, const std::string& text) {
  for (const std::string& f : failures)
    if (f.find(text) != std::string::npos) return true;
  return false;
}

TEST(MapReport, CountsEveryCodeAndHeartsPerRegion) {
  Fixture f;
  f.map.regions = {{"west", 0, 0, 9, 9}, {"east", 10, 0, 19, 9}};
  f.map.At(1, 1) = f.map.At(2, 1) = 2;
  f.map.At(15, 5) = 2;
  f.map.At(15, 6) = 39;
  f.map.At(100, 100) = 2;
  f.map.At(3, 3) = 41;
  f.expect.hearts = 4;
  f.expect.goldHearts = 1;
  const Tools::MapReport report = Tools::ReportMap(f.map, f.expect);
  EXPECT_EQ(report.counts[2], 4);
  EXPECT_EQ(report.counts[39], 1);
  EXPECT_EQ(report.counts[0], 400 * 400 - 6);
  EXPECT_EQ(report.otherCodes, 1);
  ASSERT_EQ(report.regions.size(), 3u);
  EXPECT_EQ(report.regions[0].hearts, 2);
  EXPECT_EQ(report.regions[1].hearts, 1);
  EXPECT_EQ(report.regions[1].goldHearts, 1);
  EXPECT_EQ(report.regions[2].name, "(outside)");
  EXPECT_EQ(report.regions[2].hearts, 1);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_TRUE(Mentions(report.failures, "outside 0 to 40"));
  const std::string text = report.Text();
  EXPECT_NE(text.find("east"), std::string::npos);
  EXPECT_NE(text.find("1 checks failed"), std::string::npos);
}

TEST(MapReport, HeartTotalsMustMatch) {
  Fixture f;
  f.map.At(0, 0) = 2;
  f.expect.hearts = 2;
  f.expect.goldHearts = 1;
  const std::vector<std::string> failures = f.Failures();
  EXPECT_TRUE(Mentions(failures, "1 hearts, expected 2"));
  EXPECT_TRUE(Mentions(failures, "0 gold hearts, expected 1"));
  EXPECT_EQ(Tools::ReportMap(Tools::MapData{}).failures.size(), 2u + 10u) << "totals and ten places unfloored";
}

TEST(MapReport, FixedPlacesNeedAnOpenBodyOnAFloor) {
  struct Case {
    const char* what;
    int bodyCode;  // the figure's upper tile at cell (40, 20): tile (10, 10)
    int floorCode;  // tile (10, 12)
    const char* failure;  // empty when the place passes
  } cases[] = {
      {"open on a wall", 0, 1, ""},
      {"back wall on a one-way platform", 21, 11, ""},
      {"rope on a conveyor", 12, 6, ""},
      {"in a wall", 1, 1, "not open"},
      {"on spikes", 5, 1, "not open"},
      {"in a timed block", 24, 1, "not open"},
      {"over empty space", 0, 0, "no floor"},
      {"over a timed platform", 0, 30, "no floor"},
      {"over a switch door", 0, 8, "no floor"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.expect.places = {{"here", 40, 20}};
    f.map.At(10, 10) = c.bodyCode;
    f.map.At(10, 12) = c.floorCode;
    const std::vector<std::string> failures = f.Failures();
    if (*c.failure == 0) {
      EXPECT_TRUE(failures.empty()) << c.what << ": " << (failures.empty() ? "" : failures[0]);
    } else {
      EXPECT_TRUE(Mentions(failures, c.failure)) << c.what;
      EXPECT_TRUE(Mentions(failures, "here at cell (40, 20)")) << c.what;
    }
  }
}

TEST(MapReport, VerticalPipesComeInPairs) {
  struct Case {
    const char* what;
    int upperLength;
    bool floorUnderUpper, lowerRun, ceilingOverLower;
    const char* failure;
  } cases[] = {
      {"short run on a floor over a run under a ceiling", 2, true, true, true, ""},
      {"three tiles", 3, true, true, true, ""},
      {"no second run", 2, true, false, false, "no second run"},
      {"upper run too long", 4, true, true, true, "longer than 3"},
      {"upper run in the air", 2, false, true, true, "does not stand on a floor"},
      {"lower run without a ceiling", 2, true, true, false, "does not hang under a ceiling"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Column(7, 10, 10 + c.upperLength - 1, 22);
    if (c.floorUnderUpper) f.map.At(7, 10 + c.upperLength) = 1;
    if (c.ceilingOverLower) f.map.At(7, 19) = 1;
    if (c.lowerRun) f.Column(7, 20, 21, 22);
    const std::vector<std::string> failures = f.Failures();
    if (*c.failure == 0)
      EXPECT_TRUE(failures.empty()) << c.what << ": " << (failures.empty() ? "" : failures[0]);
    else
      EXPECT_TRUE(Mentions(failures, c.failure)) << c.what;
  }
}

TEST(MapReport, HorizontalPipesHaveTheirSecondRunInsideTheMap) {
  Fixture f;
  f.Row(5, 10, 11, 38);
  f.Row(5, 20, 22, 38);
  EXPECT_TRUE(f.Failures().empty());
  f.Row(5, 30, 30, 38);
  EXPECT_TRUE(Mentions(f.Failures(), "horizontal pipe (30, 5) has no second run"));
  f.Row(5, 398, 399, 38);
  EXPECT_TRUE(Mentions(f.Failures(), "touches the map's edge"));
}

TEST(MapReport, RegionsRoundTripThroughTheSourceAndBadOnesAreRefused) {
  Tools::MapData map;
  map.regions = {{"tower", 1, 2, 30, 40}};
  Tools::MapData back;
  std::string error;
  ASSERT_TRUE(Tools::ParseMapSource(Tools::MapSourceText(map), back, error)) << error;
  ASSERT_EQ(back.regions.size(), 1u);
  EXPECT_EQ(back.regions[0].name, "tower");
  EXPECT_EQ(back.regions[0].x1, 30);
  EXPECT_EQ(back.regions[0].y1, 40);
  for (const char* line : {"region a 5 5 4 9", "region a 0 0 400 3", "region a 1 2 3", "region a 1 2 3 4 5"}) {
    EXPECT_FALSE(Tools::ParseMapSource(std::string("map\nend\n") + line + "\n", back, error)) << line;
    EXPECT_NE(error.find("region NAME"), std::string::npos) << line;
  }
}

}  // namespace
