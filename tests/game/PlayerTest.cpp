/*
 * Drives a player through single updates on a small hand-built map and checks its cell position
 * and state after them. The fixture lays a floor at tile row 20; a test adds tiles, calls StandAt
 * to settle the figure, sets the held or pressed keys and updates. Tiles are 4 cells wide and 2
 * high, and the figure is 3 wide and 4 high, or 2 when small. At x 20 or 21 it therefore fits
 * within column 5, while from 22 on it reaches into column 6.
 */
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"

using Game::CPlayer;
namespace Key = Game::Key;
namespace Tile = Game::Tile;

namespace {

class PlayerTest : public GameTest::GameFixture {
 protected:
  PlayerTest() { Floor(20); }
  // Standing on the floor of tile row 20 at cell column x.
  void StandAt(int x, int y = 36) {
    player.x = x;
    player.y = y;
    Update();
    ASSERT_TRUE(player.standing);
  }
  void Update(int times = 1) {
    for (int i = 0; i < times; ++i) player.Update(level);
  }
  std::vector<int> Heights(int updates) {
    std::vector<int> ys;
    for (int i = 0; i < updates; ++i) {
      Update();
      ys.push_back(player.y);
    }
    return ys;
  }
  CPlayer player;
};

TEST_F(PlayerTest, HeldSpaceJumpsSevenCellsAndJumpsAgainAfterLanding) {
  StandAt(20);
  keys.held = {Key::Space};
  // Seven updates up, one at rest at the top, seven down, then one on the ground before the next
  // jump starts.
  EXPECT_EQ(Heights(17), (std::vector<int>{35, 34, 33, 32, 31, 30, 29, 29, 30, 31, 32, 33, 34, 35, 36, 36, 35}));
}

TEST_F(PlayerTest, ReleasingSpaceEndsTheJump) {
  StandAt(20);
  keys.held = {Key::Space};
  EXPECT_EQ(Heights(3), (std::vector<int>{35, 34, 33}));
  keys.held.clear();
  // The fall begins at once, without the rest at the top that a full jump has.
  EXPECT_EQ(Heights(4), (std::vector<int>{34, 35, 36, 36}));
}

TEST_F(PlayerTest, SmallJumpAndCeiling) {
  StandAt(20);
  player.height = 2;
  player.y = 38;
  Update();
  keys.held = {Key::Space};
  // The small figure rises 3 cells, from 38 to 35, and rests there for an update.
  EXPECT_EQ(Heights(4), (std::vector<int>{37, 36, 35, 35}));
  keys.held.clear();
  Update(6);
  // Row 16 covers cells 32 and 33, so a head at 36 can rise to 34. Hitting the ceiling skips the
  // rest at the top.
  level.SetField(5, 16, Tile::Wall);  // a ceiling 2 cells above the head of a tall figure
  player.height = 4;
  StandAt(20);
  keys.held = {Key::Space};
  EXPECT_EQ(Heights(3), (std::vector<int>{35, 34, 35}));
}

TEST_F(PlayerTest, LaddersNeedAlignmentAndPassWallLadders) {
  for (int j = 20; j < 24; ++j) level.SetField(5, j, j == 20 ? Tile::WallLadder : Tile::Ladder);
  Floor(24);
  StandAt(22);  // not aligned: column 5 and 6 under the body
  keys.held = {Key::Down};
  Update();
  EXPECT_EQ(player.y, 36);
  EXPECT_FALSE(player.climbing);
  keys.held.clear();
  StandAt(21);
  keys.held = {Key::Down};
  Update();
  EXPECT_TRUE(player.climbing);
  EXPECT_EQ(player.y, 37);
  Update(10);
  // Its feet are then on the floor of row 24, whose top is cell 48.
  EXPECT_EQ(player.y, 44);
  EXPECT_FALSE(player.climbing) << "the ladder ends above the floor";
  keys.held = {Key::Up};
  Update(12);
  EXPECT_FALSE(player.climbing);
  EXPECT_EQ(player.y, 36) << "stands on the ladder in the wall";
}

TEST_F(PlayerTest, ConveyorCarriesUntilAWall) {
  for (int i = 5; i < 10; ++i) level.SetField(i, 20, Tile::ConveyorRight);
  level.SetField(9, 18, Tile::Wall);
  level.SetField(9, 19, Tile::Wall);
  StandAt(21);
  // The update inside StandAt has already carried it one cell.
  EXPECT_EQ(player.x, 22);
  Update(20);
  // The wall in column 9 starts at cell 36, so the body stops on cells 33 to 35.
  EXPECT_EQ(player.x, 33);
}

TEST_F(PlayerTest, UpliftLiftsUntilTheFeetLeaveTheField) {
  for (int j = 16; j < 20; ++j) level.SetField(5, j, Tile::UpliftField);
  player.antiGravity = true;
  StandAt(20);
  Update(20);
  EXPECT_TRUE(player.uplift || player.y == 28);
  std::vector<int> ys = Heights(4);
  // At y 28 the body ends at cell 31, just above the field, which starts at row 16, cell 32.
  EXPECT_EQ(ys, (std::vector<int>{28, 28, 28, 28})) << "hovers with the feet at the field's top";
  player.antiGravity = false;
  CPlayer plain;
  plain.x = 20;
  plain.y = 36;
  plain.Update(level);
  plain.Update(level);
  EXPECT_EQ(plain.y, 36);
}

TEST_F(PlayerTest, ShrinkerAndGrower) {
  level.SetField(6, 19, Tile::Shrinker);
  level.SetField(6, 18, Tile::Shrinker);
  StandAt(21);
  keys.held = {Key::Right};
  Update();
  EXPECT_EQ(player.height, 2);
  // The top stays when the figure shrinks, leaving a gap of 2 cells under it; it falls through the
  // first of them in the same update.
  EXPECT_EQ(player.y, 37) << "the small figure falls";
  Update();
  EXPECT_EQ(player.y, 38);
  level.Fill(Tile::Empty);
  Floor(20);
  level.SetField(6, 19, Tile::Grower);
  Update();
  EXPECT_EQ(player.height, 4);
  // Growing keeps the feet at cell 39 and moves the top up from 38 to 36.
  EXPECT_EQ(player.y, 36);
}

TEST_F(PlayerTest, ClosedTimedBlockKills) {
  level.SetField(5, 18, Tile::TimedBlock1);
  StandAt(20);
  level.SetCounter(10);
  Update();
  EXPECT_FALSE(player.dead);
  level.SetCounter(40);
  Update();
  EXPECT_TRUE(player.dead);
}

TEST_F(PlayerTest, RopeGrabHangAndLetGo) {
  level.SetField(5, 18, Tile::Rope);
  level.SetField(6, 18, Tile::Rope);
  StandAt(20);
  EXPECT_TRUE(player.onRope);
  // The floor goes once the rope is held, so that only the rope can keep the figure at 36.
  level.SetField(5, 20, Tile::Empty);
  level.SetField(6, 20, Tile::Empty);
  Update();
  EXPECT_EQ(player.y, 36) << "hangs";
  keys.held = {Key::Right};
  Update(3);
  EXPECT_EQ(player.x, 23);
  EXPECT_TRUE(player.onRope);
  Update(3);
  // The rope ends with cell 27. The body on cells 26 to 28 still touches it, yet no longer fits
  // under it.
  EXPECT_EQ(player.x, 26);
  EXPECT_FALSE(player.onRope) << "stepped off the rope";
  keys.held.clear();
  player.onRope = true;
  keys.held = {Key::Down};
  Update();
  EXPECT_FALSE(player.onRope);
}

TEST_F(PlayerTest, VerticalPipesNeedThePowerUp) {
  // An upper run of 2 pipe tiles under the floor and a lower run of 2 further down.
  level.SetField(5, 20, Tile::VerticalPipe);
  level.SetField(5, 21, Tile::VerticalPipe);
  level.SetField(5, 30, Tile::VerticalPipe);
  level.SetField(5, 31, Tile::VerticalPipe);
  Floor(40);
  StandAt(20);
  keys.held = {Key::Down};
  Update();
  EXPECT_EQ(player.y, 36);
  EXPECT_FALSE(player.pipeDown);
  player.pipesEnabled = true;
  Update();
  EXPECT_TRUE(player.pipeDown);
  // The travel goes on without the key; the loop's limit keeps a figure that never arrives from
  // hanging the test.
  keys.held.clear();
  for (int i = 0; i < 40 && player.pipeDown; ++i) Update();
  EXPECT_FALSE(player.pipeDown);
  EXPECT_EQ(player.y / 2, 32) << "the head in the row below the lower run";
  Update(40);
  EXPECT_EQ(player.y, 76);
}

TEST_F(PlayerTest, PipeTravelWithoutAnEndStopsAtTheMapEdge) {
  // Clears the column below the floor so that there is no second run to arrive at.
  for (int j = 21; j < 400; ++j) level.SetField(5, j, Tile::Empty);
  level.SetField(5, 20, Tile::VerticalPipe);
  StandAt(20);
  player.pipesEnabled = true;
  keys.held = {Key::Down};
  Update();
  keys.held.clear();
  for (int i = 0; i < 1000 && player.pipeDown; ++i) Update();
  EXPECT_FALSE(player.pipeDown);
  EXPECT_EQ(player.y, 796);

  Game::CLevel row;
  row.Fill(Tile::Empty);
  for (int i = 0; i < 400; ++i) row.SetField(i, 40, Tile::Wall);
  row.SetField(9, 38, Tile::HorizontalPipe);
  row.SetField(9, 39, Tile::HorizontalPipe);
  CPlayer p;
  p.pipesEnabled = true;
  p.x = 33;
  p.y = 76;
  // One update without keys lets the figure find the floor before it enters the pipe.
  p.Update(row);
  keys.held = {Key::Right};
  p.Update(row);
  EXPECT_TRUE(p.pipeRight);
  keys.held.clear();
  for (int i = 0; i < 2000 && p.pipeRight; ++i) p.Update(row);
  EXPECT_FALSE(p.pipeRight);
  EXPECT_EQ(p.x, 1597);
}

TEST_F(PlayerTest, HorizontalPipeTravelsToBeyondTheSecondRun) {
  level.SetField(6, 18, Tile::HorizontalPipe);
  level.SetField(6, 19, Tile::HorizontalPipe);
  level.SetField(10, 18, Tile::HorizontalPipe);
  level.SetField(11, 18, Tile::HorizontalPipe);
  StandAt(21);
  player.pipesEnabled = true;
  keys.held = {Key::Right};
  Update();
  EXPECT_TRUE(player.pipeRight);
  // The second run covers columns 10 and 11 at head height, so the goal is column 12, which is x
  // 48.
  EXPECT_EQ(player.pipeTargetColumn, 12);
  keys.held.clear();
  for (int i = 0; i < 30 && player.pipeRight; ++i) Update();
  EXPECT_EQ(player.x, 48);
}

TEST_F(PlayerTest, TestKeysMoveWithoutTheMap) {
  StandAt(20);
  keys.shift = true;
  keys.held = {Key::Right, Key::Up};
  Update();
  EXPECT_EQ(player.x, 30);
  EXPECT_EQ(player.y, 26);
  keys.shift = false;
  keys.held = {Key::Digit1 + 8, Key::K};
  Update();
  // The digit sets x to a place of its own instead of adding to the 30 from before.
  EXPECT_EQ(player.x, 404);
  EXPECT_TRUE(player.redKey && player.greenKey && player.blueKey);
  keys.held.clear();
  keys.pressed = {Key::S};
  player.height = 4;
  player.y = 100;
  Update();
  EXPECT_EQ(player.height, 2);
}

TEST_F(PlayerTest, DisplayDrawsTheFigureAtItsScreenCell) {
  GameTest::ScreenPage screen(16);
  Game::Screen().FillArea(0, 0, 80, 25, 32, 0, 4);
  // With the view scrolled to (10, 6), the figure covers screen columns 2 to 4 and rows 2 to 5;
  // the cell at (5, 5) is just outside and keeps the fill's colour.
  player.x = 12;
  player.y = 8;
  player.standing = true;
  player.Display(10, 6);
  EXPECT_EQ(screen.CellColour(2, 2), 4) << "arms down: the corner cell is not drawn";
  EXPECT_EQ(screen.CellColour(3, 3), -1) << "the body";
  EXPECT_EQ(screen.CellColour(5, 5), 4);
}

}  // namespace
