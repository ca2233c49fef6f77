#include "tools/lib/MapReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Tile = Game::Tile;

// An empty map with no expected hearts, no fixed places and none of the
// checks of the world's shape, so that each test sees only the failures its
// own tiles cause.
struct Fixture {
  Tools::MapData map;
  Tools::MapExpectations expect{0, 0, {}, false, 0.0, 0.0, 400, 0};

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
  f.map.At(1, 1) = f.map.At(2, 1) = Tile::Heart;
  f.map.At(15, 5) = Tile::Heart;
  f.map.At(15, 6) = Tile::GoldHeart;
  f.map.At(100, 100) = Tile::Heart;
  f.map.At(3, 3) = Tile::Count;  // a code without a name
  f.expect.hearts = 4;
  f.expect.goldHearts = 1;
  const Tools::MapReport report = Tools::ReportMap(f.map, f.expect);
  EXPECT_EQ(report.counts[Tile::Heart], 4);
  EXPECT_EQ(report.counts[Tile::GoldHeart], 1);
  EXPECT_EQ(report.counts[Tile::Empty], 400 * 400 - 6);
  EXPECT_EQ(report.otherCodes, 1);
  ASSERT_EQ(report.regions.size(), 3u);
  EXPECT_EQ(report.regions[0].hearts, 2);
  EXPECT_EQ(report.regions[1].hearts, 1);
  EXPECT_EQ(report.regions[1].goldHearts, 1);
  EXPECT_EQ(report.regions[2].name, "(outside)");
  EXPECT_EQ(report.regions[2].hearts, 1);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_TRUE(Mentions(report.failures, "outside 0 to " + std::to_string(Tile::Count - 1)));
  const std::string text = report.Text();
  EXPECT_NE(text.find("east"), std::string::npos);
  EXPECT_NE(text.find("1 checks failed"), std::string::npos);
}

TEST(MapReport, HeartTotalsMustMatch) {
  Fixture f;
  f.map.At(0, 0) = Tile::Heart;
  f.expect.hearts = 2;
  f.expect.goldHearts = 1;
  const std::vector<std::string> failures = f.Failures();
  EXPECT_TRUE(Mentions(failures, "1 hearts, expected 2"));
  EXPECT_TRUE(Mentions(failures, "0 gold hearts, expected 1"));
  EXPECT_EQ(Tools::ReportMap(Tools::MapData{}).failures.size(), 2u + 10u + (Tile::Count - 1u) + 2u)
      << "totals, ten places unfloored, every code but empty space unused, 400 equal rows and no vertical pipes";
}

TEST(MapReport, FixedPlacesNeedAnOpenBodyOnAFloor) {
  struct Case {
    const char* what;
    int bodyCode;         // the figure's upper tile at cell (40, 20): tile (10, 10)
    int floorCode;        // tile (10, 12)
    const char* failure;  // empty when the place passes
  } cases[] = {
      {"open on a wall", Tile::Empty, Tile::Wall, ""},
      {"back wall on a one-way platform", Tile::BackWall, Tile::OneWayPlatform, ""},
      {"rope on a conveyor", Tile::Rope, Tile::ConveyorRight, ""},
      {"in a wall", Tile::Wall, Tile::Wall, "not open"},
      {"on spikes", Tile::Spikes, Tile::Wall, "not open"},
      {"in a timed block", Tile::TimedBlock1, Tile::Wall, "not open"},
      {"over empty space", Tile::Empty, Tile::Empty, "no floor"},
      {"over a timed platform", Tile::Empty, Tile::TimedPlatform1, "no floor"},
      {"over a switch door", Tile::Empty, Tile::SwitchDoorA, "no floor"},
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
    f.Column(7, 10, 10 + c.upperLength - 1, Tile::VerticalPipe);
    if (c.floorUnderUpper) f.map.At(7, 10 + c.upperLength) = Tile::Wall;
    if (c.ceilingOverLower) f.map.At(7, 19) = Tile::Wall;
    if (c.lowerRun) f.Column(7, 20, 21, Tile::VerticalPipe);
    const std::vector<std::string> failures = f.Failures();
    if (*c.failure == 0)
      EXPECT_TRUE(failures.empty()) << c.what << ": " << (failures.empty() ? "" : failures[0]);
    else
      EXPECT_TRUE(Mentions(failures, c.failure)) << c.what;
  }
}

TEST(MapReport, HorizontalPipesHaveTheirSecondRunInsideTheMap) {
  Fixture f;
  f.Row(5, 10, 11, Tile::HorizontalPipe);
  f.Row(5, 20, 22, Tile::HorizontalPipe);
  EXPECT_TRUE(f.Failures().empty());
  f.Row(5, 30, 30, Tile::HorizontalPipe);
  EXPECT_TRUE(Mentions(f.Failures(), "horizontal pipe (30, 5) has no second run"));
  f.Row(5, 398, 399, Tile::HorizontalPipe);
  EXPECT_TRUE(Mentions(f.Failures(), "touches the map's edge"));
}

TEST(MapReport, EveryCodeMustBeUsed) {
  Fixture f;
  f.expect.everyCode = true;
  for (int code = 0; code < Tile::Count; ++code) f.map.At(2 * code, 0) = code;
  EXPECT_FALSE(Mentions(f.Failures(), "on no tile"));
  f.map.At(2 * Tile::Shrinker, 0) = Tile::Empty;  // the only shrinker
  int unused = 0;
  for (const std::string& failure : f.Failures()) unused += failure.find("on no tile") != std::string::npos ? 1 : 0;
  EXPECT_EQ(unused, 1);
  EXPECT_TRUE(Mentions(f.Failures(), "code 28 ('v') is on no tile"));
}

// Rows of rock with a few open ones: the open share counts the tiles that are
// neither wall nor green wall, the distinct share the different rows among
// those that are not all wall.
TEST(MapReport, OpenShareAndDistinctRows) {
  struct Case {
    const char* what;
    int openRows;    // the top rows, open but for a wall tile at a column of their own
    int copiedRows;  // rows below them, copies of the first
    int greenRows;   // rows of green wall below those, which count as wall
    bool openFails, rowsFail;
  } cases[] = {
      {"all open and distinct", 400, 0, 0, false, false},  {"a third open", 134, 0, 0, false, false},
      {"a quarter open", 100, 0, 0, true, false},          {"green wall is wall", 100, 0, 300, true, false},
      {"four in five distinct", 320, 80, 0, false, false}, {"three in four distinct", 300, 100, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.expect.minOpenShare = 0.30;
    f.expect.minDistinctRows = 0.80;
    f.map.cells.assign(Tools::kMapCells, Tile::Wall);
    for (int y = 0; y < c.openRows + c.copiedRows; ++y) {
      f.Row(y, 0, 399, Tile::Empty);
      f.map.At(y < c.openRows ? y : 0, y) = Tile::Wall;
    }
    for (int y = 0; y < c.greenRows; ++y) f.Row(c.openRows + c.copiedRows + y, 0, 399, Tile::GreenWall);
    const Tools::MapReport report = Tools::ReportMap(f.map, f.expect);
    const int rows = c.openRows + c.copiedRows;
    EXPECT_EQ(report.figures.openTiles, rows * 399);
    EXPECT_EQ(report.figures.nonSolidRows, rows);
    EXPECT_EQ(report.figures.distinctRows, c.openRows);
    EXPECT_EQ(Mentions(report.failures, "open share"), c.openFails);
    EXPECT_EQ(Mentions(report.failures, "distinct rows"), c.rowsFail);
    EXPECT_NE(report.FiguresText().find("open share"), std::string::npos);
  }
}

TEST(MapReport, HeartsAndGoldHeartsSideBySideAreOneRun) {
  Fixture f;
  f.expect.maxHeartRun = 8;
  f.Row(10, 20, 26, Tile::Heart);
  f.map.At(27, 10) = Tile::GoldHeart;  // eight with the gold heart
  f.Row(12, 20, 27, Tile::Heart);      // another eight two rows below
  f.map.At(50, 50) = Tile::Heart;
  Tools::MapReport report = Tools::ReportMap(f.map, f.expect);
  EXPECT_EQ(report.figures.longestHeartRun, 8);
  EXPECT_FALSE(Mentions(report.failures, "side by side"));
  EXPECT_EQ(report.figures.heartGroups, 3);
  EXPECT_EQ(report.figures.largestHeartGroup, 8);
  f.map.At(28, 12) = Tile::Heart;
  f.map.At(28, 11) = Tile::Heart;  // touches both rows, corner to corner above: one group
  report = Tools::ReportMap(f.map, f.expect);
  EXPECT_EQ(report.figures.longestHeartRun, 9);
  EXPECT_TRUE(Mentions(report.failures, "9 hearts side by side in a row, at most 8"));
  EXPECT_EQ(report.figures.heartGroups, 2);
  EXPECT_EQ(report.figures.largestHeartGroup, 18);
}

// A figure that rides down a pair stands with its head in the tile below the
// lower run; only a floor two tiles below the run holds it there, where UP
// takes it back up. A floor lower still lets it drop out of reach.
TEST(MapReport, VerticalPairsUsableBothWays) {
  struct Case {
    const char* what;
    int floorBelow;  // tiles between the lower run and the floor under it
    bool roomOnTop;  // two open tiles above the upper run
    bool twoWay;
  } cases[] = {
      {"floor two tiles below the run", 2, true, true},
      {"floor three tiles below the run", 3, true, false},
      {"floor right under the run", 1, true, false},
      {"rock over the upper run", 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.expect.minTwoWayPipes = 1;
    f.Column(7, 10, 11, Tile::VerticalPipe);  // upper run on a floor
    f.map.At(7, 12) = Tile::Wall;
    if (!c.roomOnTop) f.map.At(7, 8) = Tile::Wall;
    f.map.At(7, 19) = Tile::Wall;  // ceiling over the lower run
    f.Column(7, 20, 22, Tile::VerticalPipe);
    f.map.At(7, 22 + c.floorBelow + 1) = Tile::Wall;
    const Tools::MapReport report = Tools::ReportMap(f.map, f.expect);
    EXPECT_EQ(report.figures.verticalPairs, 1);
    EXPECT_EQ(report.figures.twoWayPipes, c.twoWay ? 1 : 0);
    EXPECT_EQ(Mentions(report.failures, "0 vertical pipe pairs usable both ways, at least 1"), !c.twoWay);
  }
}

// Four regions round a square, linked where their open tiles touch, and a
// fifth hanging off one of them: one loop; the way from the start's region to
// the farthest gold heart passes two regions, the hearts elsewhere are off it.
TEST(MapReport, RegionNetworkLoopsAndHeartsOffTheWay) {
  Fixture f;
  f.map.cells.assign(Tools::kMapCells, Tile::Wall);
  f.map.regions = {{"home", 0, 0, 49, 49},
                   {"east", 50, 0, 99, 49},
                   {"south", 0, 50, 49, 99},
                   {"corner", 50, 50, 99, 99},
                   {"annex", 100, 0, 149, 49}};
  f.Row(10, 1, 140, Tile::Empty);       // home - east - annex
  f.Column(10, 1, 90, Tile::Empty);     // home - south
  f.Row(90, 10, 90, Tile::Empty);       // south - corner
  f.Column(90, 10, 90, Tile::Empty);    // east - corner
  f.map.At(120, 10) = Tile::GoldHeart;  // in the annex, two links away
  f.map.At(60, 10) = Tile::Heart;       // on the way
  f.map.At(10, 80) = Tile::Heart;       // off it
  f.map.At(80, 90) = Tile::Heart;       // off it
  const Tools::MapFigures figures = Tools::ReportMap(f.map, f.expect).figures;
  EXPECT_EQ(figures.regionLinks, 5);
  EXPECT_EQ(figures.loops, 1);
  EXPECT_EQ(figures.lastGoldRegion, "annex");
  EXPECT_EQ(figures.pathRegions, 3);
  EXPECT_EQ(figures.heartsOffPath, 2);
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
