#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "game/PlaySession.h"
#include "platform/testing/TempFolder.h"
#include "tests/tools/AssetSources.h"
#include "tools/lib/MapReport.h"
#include "tools/route/HeldKeys.h"
#include "tools/route/RouteSearch.h"

namespace {

namespace Tile = Game::Tile;
using Tools::Route;

TEST(Route, ScriptRunsOfHeldKeysRoundTrip) {
  const Route route = {0,
                       0,
                       Tools::kRouteRight,
                       Tools::kRouteRight | Tools::kRouteSpace,
                       Tools::kRouteRight,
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

// The held keys of each pass of a scripted run, as the run delivers them:
// "press" is down at its pass and up at the next, commands of one pass in the
// order of the script.
std::map<unsigned long, std::uint8_t> HeldPerPass(const std::string& script, unsigned long last) {
  const std::map<std::string, std::uint8_t> bits = {{"LEFT", Tools::kRouteLeft},
                                                    {"RIGHT", Tools::kRouteRight},
                                                    {"UP", Tools::kRouteUp},
                                                    {"DOWN", Tools::kRouteDown},
                                                    {"SPACE", Tools::kRouteSpace}};
  std::multimap<unsigned long, std::pair<std::uint8_t, bool>> changes;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    unsigned long pass = 0;
    std::string verb, key;
    if (!(words >> pass >> verb >> key) || bits.count(key) == 0) continue;
    if (verb == "press") {
      changes.insert({pass, {bits.at(key), true}});
      changes.insert({pass + 1, {bits.at(key), false}});
    } else if (verb == "down" || verb == "up") {
      changes.insert({pass, {bits.at(key), verb == "down"}});
    } else {
      ADD_FAILURE() << "a key with \"" << verb << "\": " << line;
    }
  }
  std::map<unsigned long, std::uint8_t> held;
  std::uint8_t now = 0;
  for (unsigned long pass = 0; pass <= last; ++pass) {
    auto [first, end] = changes.equal_range(pass);
    for (auto it = first; it != end; ++it)
      now = it->second.second ? static_cast<std::uint8_t>(now | it->second.first)
                              : static_cast<std::uint8_t>(now & ~it->second.first);
    held[pass] = now;
  }
  return held;
}

TEST(Route, RunScriptHoldsEachStepsKeysDuringItsPass) {
  constexpr std::uint8_t R = Tools::kRouteRight, L = Tools::kRouteLeft, J = Tools::kRouteSpace, U = Tools::kRouteUp,
                         D = Tools::kRouteDown;
  const Route routes[] = {
      {R, R, R | J, J, 0, L},
      {J, J | L, 0, 0, U | D | L | R | J},  // SPACE from the first step, every key held at the end
      {0, 0, D},
  };
  for (const Route& route : routes) {
    const Tools::RouteRun run = Tools::RouteRunScript(route);
    SCOPED_TRACE(run.script);
    ASSERT_LT(run.spacePass, run.firstStepPass);
    const auto held = HeldPerPass(run.script, run.escapePass + 1);
    EXPECT_EQ(held.at(run.spacePass) & J, J) << "SPACE is down on the menu";
    if ((route[0] & J) == 0) {
      EXPECT_EQ(held.at(run.spacePass + 1) & J, 0) << "and up again";
    }
    for (size_t i = 0; i < route.size(); ++i) EXPECT_EQ(held.at(run.firstStepPass + i), route[i]) << "step " << i;
    EXPECT_EQ(run.wonPass, run.firstStepPass + route.size() - 1);
    // The end screen takes a held SPACE for a new game: every key is up.
    for (unsigned long pass = run.wonPass + 1; pass < run.escapePass; ++pass) EXPECT_EQ(held.at(pass), 0) << pass;
    EXPECT_GT(run.donePass, run.wonPass + 1);
    EXPECT_GT(run.escapePass, run.donePass);
    for (const std::string& want :
         {std::to_string(run.wonPass) + " frame won\n", std::to_string(run.donePass) + " frame done\n",
          std::to_string(run.escapePass) + " press ESC\n"})
      EXPECT_NE(run.script.find(want), std::string::npos) << want;
    const size_t limit = run.script.find("limit ");
    ASSERT_NE(limit, std::string::npos);
    EXPECT_GT(std::stoul(run.script.substr(limit + 6)), run.escapePass);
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
  level.Fill(Tile::Empty);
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
  level.Fill(Tile::Wall);
  for (int x = 0; x < 30; ++x)
    for (int y : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}) level.SetField(x, y, Tile::Empty);
  for (int x = 8; x < 14; ++x) level.SetField(x, 3, Tile::Heart);  // on the floor
  level.SetField(16, 1, Tile::OneWayPlatform);                     // a one-way ledge above it
  level.SetField(16, 0, Tile::Heart);
  level.SetField(24, 4, Tile::WallLadder);  // ladder in the floor, down to the second one
  for (int y = 5; y < 12; ++y) level.SetField(24, y, Tile::Ladder);
  level.SetField(10, 11, Tile::GoldHeart);
}

// The figure above the small world's upper floor.
Game::CPlayer SmallWorldPlayer() {
  Game::CPlayer player;
  player.x = 20;
  player.y = 0;
  return player;
}

// The route replayed through a play session on the world that makeWorld
// builds, from the figure's cell (x, y), with the totals to win.
struct Replayed {
  size_t steps;
  int hearts, goldHearts;
};
template <typename MakeWorld>
Replayed ReplayOn(MakeWorld makeWorld, int x, int y, int hearts, int goldHearts, const Route& route) {
  Platform::Test::TempFolder folder;
  Game::CPlaySession session;
  session.savePath = folder.Windows("save.dat");
  makeWorld(session.Level());
  session.totalHearts = hearts;
  session.totalGoldHearts = goldHearts;
  session.Player()->x = x;
  session.Player()->y = y;
  const size_t steps = Tools::ReplayRoute(session, route);
  return {steps, session.Player()->hearts, session.Player()->goldHearts};
}

TEST(Route, SearchFindsARouteThatThePlaySessionReplays) {
  Game::CLevel level;
  SmallWorld(level);
  Game::CPlayer player = SmallWorldPlayer();
  const Tools::SearchResult found = Tools::SearchRoute(level, player);
  ASSERT_TRUE(found.complete) << found.error;
  EXPECT_EQ(player.hearts, 7);
  EXPECT_EQ(player.goldHearts, 1);
  EXPECT_EQ(level.Count(Tile::Heart) + level.Count(Tile::GoldHeart), 0);
  EXPECT_GE(found.stats.segments, 8u);

  const Replayed replayed = ReplayOn(SmallWorld, 20, 0, 7, 1, found.route);
  EXPECT_EQ(replayed.steps, found.route.size());
  EXPECT_EQ(replayed.hearts, 7);
  EXPECT_EQ(replayed.goldHearts, 1);
}

TEST(Route, SearchReportsAHeartItCannotReach) {
  Game::CLevel level;
  SmallWorld(level);
  level.SetField(31, 21, Tile::Heart);  // walled in
  Game::CPlayer player = SmallWorldPlayer();
  const Tools::SearchResult found = Tools::SearchRoute(level, player);
  EXPECT_FALSE(found.complete);
  EXPECT_NE(found.error.find("7 of 8 hearts"), std::string::npos) << found.error;
  EXPECT_EQ(player.hearts, 7) << "the reachable ones are taken";
}

// The last heart hangs in the air: it is taken in a jump, and the game is won
// with that step, so the route ends there and does not land first.
TEST(Route, RouteEndsWithTheStepThatTakesTheLastHeart) {
  auto world = [](Game::CLevel& level) {
    level.Fill(Tile::Wall);
    for (int x = 1; x <= 20; ++x)
      for (int y = 1; y <= 8; ++y) level.SetField(x, y, Tile::Empty);
    level.SetField(8, 5, Tile::Heart);
  };
  Game::CLevel level;
  world(level);
  Game::CPlayer player;
  player.x = 20;
  player.y = 14;
  const Tools::SearchResult found = Tools::SearchRoute(level, player);
  ASSERT_TRUE(found.complete) << found.error;
  EXPECT_FALSE(player.standing) << "taken in the air";

  const Replayed replayed = ReplayOn(world, 20, 14, 1, 0, found.route);
  EXPECT_EQ(replayed.steps, found.route.size());
  EXPECT_EQ(replayed.hearts, 1);
}

// A heart at the far end of a long hall: more states lie before it than one
// search may visit, so the search heads for it by the guess of the steps
// over the rock and still takes it.
TEST(Route, SearchHeadsForAFarHeartBeyondItsStateLimit) {
  Game::CLevel level;
  level.Fill(Tile::Wall);
  for (int x = 1; x < 120; ++x)
    for (int y = 1; y <= 4; ++y) level.SetField(x, y, Tile::Empty);
  level.SetField(100, 4, Tile::Heart);
  Game::CPlayer player;
  player.x = 4;
  player.y = 6;
  Tools::SearchLimits limits;
  limits.maxStates = 2000;
  const Tools::SearchResult found = Tools::SearchRoute(level, player, limits);
  ASSERT_TRUE(found.complete) << found.error;
  EXPECT_EQ(player.hearts, 1);
  EXPECT_GT(found.stats.statesVisited, limits.maxStates) << "the nearest-first search gave up before";
  EXPECT_LT(found.route.size(), 2u * 4u * 100u) << "and the way is a straight one";
}

// A hole in the small world's upper floor, left of the hearts, over a pit
// walled off from the lower floor and too deep to jump out of.
TEST(Route, TrapCheckFindsAPitWithoutAWayOut) {
  struct Case {
    const char* pit;
    int floor;  // the pit's bottom row: open or spikes
    bool trap;
  } cases[] = {{"no pit", -1, false}, {"a bare pit", Tile::Empty, true}, {"a pit of spikes", Tile::Spikes, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pit);
    auto world = [&](Game::CLevel& level) {
      SmallWorld(level);
      if (c.floor < 0) return;
      level.SetField(2, 4, Tile::Empty);
      for (int y = 5; y < 12; ++y) level.SetField(4, y, Tile::Wall);
      for (int x = 0; x < 4; ++x) level.SetField(x, 11, c.floor);
    };
    Game::CLevel level;
    world(level);
    Game::CPlayer player = SmallWorldPlayer();
    const Tools::SearchResult found = Tools::SearchRoute(level, player);
    ASSERT_TRUE(found.complete) << found.error;

    Game::CLevel played;
    world(played);
    player = SmallWorldPlayer();
    const Tools::TrapCheck check = Tools::FindTraps(played, player, found.route);
    EXPECT_GE(check.places, 8u) << "the start and a place after each pick-up but the last";
    EXPECT_EQ(check.cutShort, 0u);
    EXPECT_EQ(check.traps.empty(), !c.trap);
    if (c.trap) {
      ASSERT_FALSE(check.traps.empty());
      EXPECT_EQ(check.traps.size(), check.places) << "the hole is open all along";
      EXPECT_NE(check.traps[0].find("no way on, such as cell ("), std::string::npos) << check.traps[0];
    }
    EXPECT_EQ(player.hearts + player.goldHearts, 8) << "the check plays the route to its end";
  }
}

// A pit that opens on the way: a corridor whose left end is a crumbling
// wall with a hole behind it, over a shaft walled all round. The route walks
// into the wall, which crumbles where the figure touches it, and stops. The
// place before sees no trap (the wall is a way on); the place after must
// find the shaft, although the search at the first place met the states
// beside the wall already.
TEST(Route, TrapCheckFindsAPitThatOpensOnTheWay) {
  auto world = [](Game::CLevel& level) {
    level.Fill(Tile::Wall);
    for (int x = 0; x < 30; ++x)
      for (int y = 0; y < 4; ++y) level.SetField(x, y, x == 1 ? Tile::CrumblingWall : Tile::Empty);
    for (int y = 4; y < 12; ++y) level.SetField(0, y, Tile::Empty);
    level.SetField(25, 3, Tile::Heart);  // never taken: the check goes on to the route's end
  };
  Game::CLevel level;
  world(level);
  Game::CPlayer player = SmallWorldPlayer();
  // Down onto the floor and left up to the first step that crumbles the wall.
  Route route(20, 0);
  {
    Game::CLevel trial(level);
    Game::CPlayer figure = player;
    Tools::HeldKeys keys;
    Game::SetKeys(&keys);
    for (std::uint8_t held : route) {
      keys.held = held;
      trial.Tick();
      figure.Update(trial);
    }
    keys.held = Tools::kRouteLeft;
    while (trial.Field(1, 3) == Tile::CrumblingWall && route.size() < 100) {
      route.push_back(Tools::kRouteLeft);
      trial.Tick();
      figure.Update(trial);
    }
    Game::SetKeys(nullptr);
    ASSERT_NE(trial.Field(1, 3), Tile::CrumblingWall);
    ASSERT_TRUE(figure.standing && figure.x / 4 >= 1) << "the figure stops beside the hole";
  }
  route.insert(route.end(), 10, 0);
  const Tools::TrapCheck check = Tools::FindTraps(level, player, route);
  EXPECT_EQ(check.places, 2u);
  EXPECT_EQ(check.cutShort, 0u);
  ASSERT_EQ(check.traps.size(), 1u);
  EXPECT_NE(check.traps[0].find("after step " + std::to_string(route.size() - 10)), std::string::npos)
      << check.traps[0];
  const size_t at = check.traps[0].find("such as cell (");
  ASSERT_NE(at, std::string::npos) << check.traps[0];
  EXPECT_LT(std::stoi(check.traps[0].substr(at + 14)), 4) << "behind the wall: " << check.traps[0];
}

// The route that holds the keys from the player's state on a copy of the
// level until done says so (at most limit steps), then stands for 10 steps.
template <typename Done>
Route HoldUntil(const Game::CLevel& level, Game::CPlayer player, std::uint8_t held, Done done, size_t limit = 400) {
  Game::CLevel trial(level);
  Tools::HeldKeys keys;
  Game::SetKeys(&keys);
  Route route;
  keys.held = held;
  while (!done(trial, player) && route.size() < limit) {
    route.push_back(held);
    trial.Tick();
    player.Update(trial);
  }
  Game::SetKeys(nullptr);
  EXPECT_LT(route.size(), limit) << "the route gets there";
  route.insert(route.end(), 10, 0);
  return route;
}

// A bare pit behind a heart on the corridor floor: a figure that walks left
// takes the heart and falls in. The route walks right to the other heart, so
// it never takes the first, but from its start the pit is a trap all the
// same: taking a heart is no way out of what follows it.
TEST(Route, TrapCheckSeesAPitBeyondAHeart) {
  for (const int floor : {Tile::Empty, Tile::Spikes}) {
    SCOPED_TRACE(floor == Tile::Empty ? "a bare pit" : "a pit of spikes");
    Game::CLevel level;
    level.Fill(Tile::Wall);
    for (int x = 0; x < 30; ++x)
      for (int y = 0; y < 4; ++y) level.SetField(x, y, Tile::Empty);
    level.SetField(2, 4, Tile::Empty);
    for (int y = 5; y < 12; ++y)
      for (int x = 0; x < 4; ++x) level.SetField(x, y, y == 11 ? floor : Tile::Empty);
    level.SetField(3, 3, Tile::Heart);
    level.SetField(25, 3, Tile::Heart);
    level.SetField(28, 3, Tile::Heart);  // never taken: the check goes on to the route's end
    Game::CPlayer player = SmallWorldPlayer();
    const Route route = HoldUntil(level, player, Tools::kRouteRight,
                                  [](const Game::CLevel&, const Game::CPlayer& p) { return p.hearts == 1; });
    const Tools::TrapCheck check = Tools::FindTraps(level, player, route);
    EXPECT_EQ(player.hearts, 1);
    EXPECT_EQ(check.places, 2u);
    EXPECT_EQ(check.cutShort, 0u);
    if (floor == Tile::Spikes) {
      EXPECT_TRUE(check.traps.empty()) << check.traps[0];
      continue;
    }
    ASSERT_EQ(check.traps.size(), 2u) << "from the start and after the heart on the right";
    const size_t at = check.traps[0].find("such as cell (");
    ASSERT_NE(at, std::string::npos) << check.traps[0];
    const std::string cell = check.traps[0].substr(at + 14);
    EXPECT_LT(std::stoi(cell), 16) << "in the hole: " << check.traps[0];
    EXPECT_GT(std::stoi(cell.substr(cell.find(", ") + 2)), 4) << "below the corridor's floor: " << check.traps[0];
  }
}

// A lone pipe tile in the corridor floor leads down through the rock to the
// bottom of the map once pipes are enabled. The route walks right to the
// power-up: from the start the pipe is floor, from the place after it the
// figure can ride into the rock, although nothing near the pipe changed.
TEST(Route, TrapCheckSeesWhereANewPowerUpLeads) {
  Game::CLevel level;
  level.Fill(Tile::Wall);
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 4; ++y) level.SetField(x, y, Tile::Empty);
  level.SetField(2, 4, Tile::VerticalPipe);
  level.SetField(25, 3, Tile::PipePowerUp);
  level.SetField(28, 3, Tile::Heart);  // never taken: the check goes on to the route's end
  Game::CPlayer player = SmallWorldPlayer();
  const Route route = HoldUntil(level, player, Tools::kRouteRight,
                                [](const Game::CLevel&, const Game::CPlayer& p) { return p.pipesEnabled; });
  const Tools::TrapCheck check = Tools::FindTraps(level, player, route);
  EXPECT_TRUE(player.pipesEnabled);
  EXPECT_EQ(check.places, 2u);
  ASSERT_EQ(check.traps.size(), 1u);
  EXPECT_NE(check.traps[0].find("after step " + std::to_string(route.size() - 10)), std::string::npos)
      << check.traps[0];
  // Every state of the ride down has no way on, from its first on the pipe.
  const size_t states = check.traps[0].find(": ") + 2, at = check.traps[0].find("such as cell (");
  ASSERT_NE(at, std::string::npos) << check.traps[0];
  EXPECT_GT(std::stoi(check.traps[0].substr(states)), 390) << check.traps[0];
  EXPECT_EQ(std::stoi(check.traps[0].substr(at + 14)) / 4, 2) << "on the pipe: " << check.traps[0];
}

// Where the kept route first stands on a vertical pipe with pipes enabled,
// the figure can ride the pipe down and at once back up: each trip must end
// where the figure has a way on, on the other run of the pair, not in the rock.
// The open map around holds far more states than are explored here, but the
// trips come first in the exploration, and a figure stuck in the rock is a
// state with no way on however few states follow it.
TEST(Route, PipePlacesOfThePlayedMapHaveAWayOn) {
  Route route;
  std::string error;
  ASSERT_TRUE(Tools::ParseRoute(AssetSource("map/route.txt"), route, error)) << error;
  Game::CPlaySession played;  // the map of resource 109
  size_t onPipe = 0;
  {
    Game::CLevel level = played.Level();
    Game::CPlayer probe = *played.Player();
    Tools::HeldKeys keys;
    Game::SetKeys(&keys);
    for (; onPipe < route.size(); ++onPipe) {
      keys.held = route[onPipe];
      level.Tick();
      probe.Update(level);
      if (probe.pipesEnabled && probe.standing &&
          level.Field(probe.x / 4, (probe.y + probe.height) / 2) == Tile::VerticalPipe)
        break;
    }
    Game::SetKeys(nullptr);
  }
  ASSERT_LT(onPipe, route.size()) << "the route rides a pipe";
  route.resize(onPipe + 1);
  Game::CPlayer player = *played.Player();
  const Tools::TrapCheck check = Tools::FindTraps(played.Level(), player, route, 100'000, onPipe + 1);
  EXPECT_EQ(check.places, 1u) << "the figure rests on the pipe";
  EXPECT_GT(check.stats.statesVisited, 1'000u);
  for (const std::string& trap : check.traps) ADD_FAILURE() << trap;
  EXPECT_TRUE(player.pipesEnabled);
}

// The kept route of the shipped map (empty, with a failure, when it cannot be read).
Route ReadKeptRoute() {
  Route route;
  std::string error;
  EXPECT_TRUE(Tools::ParseRoute(AssetSource("map/route.txt"), route, error)) << error;
  return route;
}

// The kept route of the shipped map and a new game that saves into a folder
// of its own.
class KeptRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(route.empty());
    session.savePath = folder.Windows("save.dat");
  }

  const Route route = ReadKeptRoute();
  Platform::Test::TempFolder folder;
  Game::CPlaySession session;
};

// The kept route of the shipped map, replayed through the game's logic from a
// new game: when the map changes so that the route no longer collects every
// heart, this fails.
TEST_F(KeptRoute, WinsThePlayedMap) {
  ASSERT_EQ(session.totalHearts, 2000);
  ASSERT_EQ(session.totalGoldHearts, 10);
  // The end-to-end run shows the play state at the route's last step, the
  // end screen after it: the route ends with the step that wins.
  EXPECT_EQ(Tools::ReplayRoute(session, route), route.size());
  // The play session's own win condition.
  EXPECT_EQ(session.Player()->hearts, 2000);
  EXPECT_EQ(session.Player()->goldHearts, 10);
  std::ifstream save(folder.Host() + "/save.dat", std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(save.tellg()), 640066L) << "the gold hearts saved the game";
}

// Each automatic save the kept route makes (one at every gold heart) loads
// into a new game as the game it saved: its map agrees with its record.
TEST_F(KeptRoute, EverySaveLoads) {
  Tools::HeldKeys keys;
  int saves = 0;
  for (std::uint8_t move : route) {
    {
      Tools::KeysInstalled installed(keys);
      keys.held = move;
      session.Step();
    }
    const Game::CLevel& level = session.Level();
    if (level.Message() != "Game saved!" || level.MessageTicks() != Game::CLevel::MessageSteps) continue;
    ++saves;
    SCOPED_TRACE("save " + std::to_string(saves));
    Game::CPlaySession loaded;
    ASSERT_TRUE(loaded.LoadGame(session.savePath));
    const Game::SaveRecord expected = Game::SaveRecord::Of(*session.Player());
    const Game::SaveRecord got = Game::SaveRecord::Of(*loaded.Player());
    EXPECT_EQ(std::memcmp(&expected, &got, sizeof expected), 0);
    EXPECT_TRUE(std::equal(level.Cells(), level.Cells() + 400 * 400, loaded.Level().Cells()));
  }
  EXPECT_EQ(saves, session.totalGoldHearts) << "a save at every gold heart";
}

}  // namespace
