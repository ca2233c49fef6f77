#include "tools/route/RouteSearch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/PlaySession.h"
#include "platform/testing/TempFolder.h"
#include "tests/tools/AssetSources.h"
#include "tools/lib/MapReport.h"

namespace {

using Tools::Route;

TEST(Route, ScriptRunsOfHeldKeysRoundTrip) {
  const Route route = {0, 0, Tools::kRouteRight, Tools::kRouteRight | Tools::kRouteSpace, Tools::kRouteRight,
                       Tools::kRouteUp | Tools::kRouteDown | Tools::kRouteLeft};
  const std::string text = Tools::RouteText(route);
  EXPECT_EQ(text, "- 2\nR 1\nRJ 1\nR 1\nLUD 1\n");
  Route back;
  std::string error;
  ASSERT_TRUE(Tools::ParseRoute("# comment\n\n" + text, back, error)) << error;
  EXPECT_EQ(back, route);
  ASSERT_TRUE(Tools::ParseRoute("JR 3\r\n- 0\r\n", back, error)) << error;
  EXPECT_EQ(back, Route(3, Tools::kRouteRight | Tools::kRouteSpace));
  for (const char* bad : {"R", "X 3", "R -1", "R 3x", " 3", "R 99999999", "R "}) {
    back = {1};
    EXPECT_FALSE(Tools::ParseRoute(std::string("- 1\n") + bad + "\n", back, error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << bad;
    EXPECT_EQ(back, Route{1}) << "a refused script changes nothing";
  }
}

// Keys holding one digit key.
class DigitKeys : public Tools::HeldKeys {
 public:
  bool KeyPressed(int button) override { return button == digit; }
  int digit = 0;
};

TEST(Route, FixedPlacesOfTheReportAreTheGamesDigitKeys) {
  DigitKeys keys;
  Game::SetKeys(&keys);
  Game::CLevel level;
  level.Fill(0);
  for (int i = 1; i <= 9; ++i) {
    Game::CPlayer player;
    keys.digit = Game::Key::Digit1 + i - 1;
    player.Update(level);
    // Gravity moves the figure one cell after the jump to the place.
    EXPECT_EQ(player.x, Tools::kPlayedMapPlaces[static_cast<size_t>(i)].x) << i;
    EXPECT_EQ(player.y - 1, Tools::kPlayedMapPlaces[static_cast<size_t>(i)].y) << i;
  }
  Game::SetKeys(nullptr);
  EXPECT_EQ(Tools::kPlayedMapPlaces[0].x, Game::CPlaySession::StartX);
  EXPECT_EQ(Tools::kPlayedMapPlaces[0].y, Game::CPlaySession::StartY);
}

// A small world in the top left corner of a map of walls: two floors, hearts
// on the upper one and on a ledge above it, a ladder down to the lower one
// with a gold heart.
void SmallWorld(Game::CLevel& level) {
  level.Fill(1);
  for (int x = 0; x < 30; ++x)
    for (int y : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}) level.SetField(x, y, 0);
  for (int x = 8; x < 14; ++x) level.SetField(x, 3, 2);  // on the floor
  level.SetField(16, 1, 11);                               // a one-way ledge above it
  level.SetField(16, 0, 2);
  level.SetField(24, 4, 4);  // ladder in the floor, down to the second one
  for (int y = 5; y < 12; ++y) level.SetField(24, y, 3);
  level.SetField(10, 11, 39);
}

TEST(Route, SearchFindsARouteThatThePlaySessionReplays) {
  Game::CLevel level;
  SmallWorld(level);
  Game::CPlayer player;
  player.x = 20;
  player.y = 0;
  const Tools::SearchResult found = Tools::SearchRoute(level, player);
  ASSERT_TRUE(found.complete) << found.error;
  EXPECT_EQ(player.hearts, 7);
  EXPECT_EQ(player.goldHearts, 1);
  EXPECT_EQ(level.Count(2) + level.Count(39), 0);
  EXPECT_GE(found.stats.segments, 8u);

  Platform::Test::TempFolder folder;
  Game::CPlaySession session;
  session.savePath = folder.Windows("save.dat");
  SmallWorld(session.Level());
  session.totalHearts = 7;
  session.totalGoldHearts = 1;
  session.Player()->x = 20;
  session.Player()->y = 0;
  EXPECT_EQ(Tools::ReplayRoute(session, found.route), found.route.size());
  EXPECT_EQ(session.Player()->hearts, 7);
  EXPECT_EQ(session.Player()->goldHearts, 1);
}

TEST(Route, SearchReportsAHeartItCannotReach) {
  Game::CLevel level;
  SmallWorld(level);
  level.SetField(31, 21, 2);  // walled in
  Game::CPlayer player;
  player.x = 20;
  player.y = 0;
  const Tools::SearchResult found = Tools::SearchRoute(level, player);
  EXPECT_FALSE(found.complete);
  EXPECT_NE(found.error.find("7 of 8 hearts"), std::string::npos) << found.error;
  EXPECT_EQ(player.hearts, 7) << "the reachable ones are taken";
}

// The kept route of the shipped map, replayed through the game's logic from a
// new game: when the map changes so that the route no longer collects every
// heart, this fails.
TEST(Route, KeptRouteWinsThePlayedMap) {
  Route route;
  std::string error;
  ASSERT_TRUE(Tools::ParseRoute(AssetSource("map/route.txt"), route, error)) << error;
  Platform::Test::TempFolder folder;
  Game::CPlaySession session;
  session.savePath = folder.Windows("save.dat");
  ASSERT_EQ(session.totalHearts, 2000);
  ASSERT_EQ(session.totalGoldHearts, 10);
  Tools::ReplayRoute(session, route);
  // The play session's own win condition.
  EXPECT_EQ(session.Player()->hearts, 2000);
  EXPECT_EQ(session.Player()->goldHearts, 10);
  std::ifstream save(folder.Host() + "/save.dat", std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(save.tellg()), 640066L) << "the gold hearts saved the game";
}

}  // namespace
