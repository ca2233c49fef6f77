/*
 * Steps a player, or another object, into single tiles of a level and checks whether the step
 * passes and what it changes. Positions and sizes are in cells, map fields in tiles of 4 by 2
 * cells, so a player 3 wide at x = 5 stepping right enters column 8, the first of tile column 2.
 * CanMove is given the strip of cells about to be entered, while Move is given the step and the
 * player's size and works on the player's own position. Both can have side effects, so the order
 * of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/game/GameTestSupport.h"

using Game::CGameObject;
using Game::CPlayer;
namespace Tile = Game::Tile;

namespace {

// The one player lives through a whole test: keys, flags and size gained in one step are still
// there in the next, and only the position is set anew.
class TileRules : public GameTest::GameFixture {
 protected:
  // A player of 3 by 4 cells with its top left cell at (x, y).
  CPlayer& At(int x, int y) {
    player.x = x;
    player.y = y;
    return player;
  }
  CPlayer player;
};

// The strip is 1 by 4 cells at x = 8, so it touches tiles (2, 0) and (2, 1); the second stays
// empty and the result rests on the first alone.
TEST_F(TileRules, PassabilityForThePlayerAndForOtherObjects) {
  struct Case {
    int code;
    bool playerPasses, otherPasses;
  };
  // A sideways step right into tile (2, 0) at phase 0 with the switch off.
  const Case cases[] = {{Tile::Empty, true, true},
                        {Tile::Wall, false, false},
                        {Tile::Ladder, true, true},
                        {Tile::WallLadder, false, false},
                        {Tile::ConveyorRight, false, false},
                        {Tile::ConveyorLeft, false, false},
                        {Tile::SwitchDoorA, true, true},
                        {Tile::SwitchDoorB, false, false},
                        {Tile::OneWayPlatform, true, true},
                        {Tile::Rope, true, true},
                        {Tile::RedDoor, false, false},
                        {Tile::CrumblingWall, true, false},
                        {Tile::GreenWall, false, false},
                        {Tile::BackWall, true, true},
                        {Tile::VerticalPipe, false, false},
                        {Tile::UpliftField, true, true},
                        {Tile::TimedBlock1, true, true},
                        {Tile::TimedBlock2, false, false},
                        {Tile::TimedBlock3, false, false},
                        {Tile::TimedBlock4, true, true},
                        {Tile::TimedPlatform1, true, true},
                        {Tile::HorizontalPipe, false, false},
                        // Codes without a name: the first, the brush's last, and others.
                        {Tile::Count, false, false},
                        {Tile::BrushCount - 1, false, false},
                        {-5, false, false},
                        {Tile::BrushCount, false, false},
                        {INT32_MIN, false, false},
                        {INT32_MAX, false, false}};
  // The map is refilled for each case and the other object goes first, so a tile that gives way to
  // the player cannot alter the other object's result.
  for (const Case& c : cases) {
    level.Fill(Tile::Empty);
    level.SetField(2, 0, c.code);
    CGameObject other;
    other.type = CGameObject::CatchableType;
    EXPECT_EQ(level.CanMove(&other, 8, 0, 1, 4, 1, 0), c.otherPasses) << c.code;
    EXPECT_EQ(level.CanMove(&At(5, 0), 8, 0, 1, 4, 1, 0), c.playerPasses) << c.code;
  }
}

// The tiles along the leading edge are probed from the top, each taking effect at once, and the
// first that blocks ends the probing. A pickup above a wall is therefore kept although the player
// stays at x = 5.
TEST_F(TileRules, HeartThenWallCollectsTheHeartAndFails) {
  level.SetField(2, 0, Tile::Heart);
  level.SetField(2, 1, Tile::Wall);
  EXPECT_FALSE(At(5, 0).Move(level, 1, 0, 3, 4));
  EXPECT_EQ(player.x, 5);
  EXPECT_EQ(player.hearts, 1);
  EXPECT_EQ(level.Field(2, 0), Tile::Empty);
  EXPECT_EQ(sounds.played, std::vector<int>{GameTest::kPickup});
  // A wall first: the heart behind it is neither tested nor taken.
  level.SetField(2, 0, Tile::Wall);
  level.SetField(2, 1, Tile::Heart);
  EXPECT_FALSE(At(5, 0).Move(level, 1, 0, 3, 4));
  EXPECT_EQ(level.Field(2, 1), Tile::Heart);
}

// With a height of 2 the edge touches one tile, so each attempt flips the switch exactly once.
// Door A is open while the switch is off and door B while it is on.
TEST_F(TileRules, SwitchTogglesAtEveryProbeAndBlocks) {
  level.SetField(2, 0, Tile::Switch);
  EXPECT_FALSE(At(5, 0).Move(level, 1, 0, 3, 2));
  EXPECT_TRUE(level.SwitchState());
  EXPECT_FALSE(At(5, 0).Move(level, 1, 0, 3, 2));
  EXPECT_FALSE(level.SwitchState());
  level.SetSwitchState(true);
  level.SetField(2, 0, Tile::SwitchDoorA);
  EXPECT_FALSE(level.CanMove(&player, 8, 0, 1, 2, 1, 0));
  level.SetField(2, 0, Tile::SwitchDoorB);
  EXPECT_TRUE(level.CanMove(&player, 8, 0, 1, 2, 1, 0));
}

// Tile (0, 5) covers cell rows 10 and 11. A platform blocks only a downward step whose strip
// enters row 10; a step already inside the tile, upwards or sideways passes.
TEST_F(TileRules, OneWayAndTimedPlatformsCarryOnlyFromAbove) {
  level.SetField(0, 5, Tile::OneWayPlatform);
  EXPECT_FALSE(level.CanMove(&player, 0, 10, 3, 1, 0, 1));  // falling into the top row
  EXPECT_TRUE(level.CanMove(&player, 0, 11, 3, 1, 0, 1));   // stepping down from the lower row
  EXPECT_TRUE(level.CanMove(&player, 0, 11, 3, 1, 0, -1));  // jumping up through it
  EXPECT_TRUE(level.CanMove(&player, 4, 10, 1, 4, -1, 0));  // walking through it
  level.SetField(0, 5, Tile::TimedPlatform1);
  for (int phase : {0, 31, 32, 63}) {
    // Only the counter modulo 64 counts: 31 + 192 = 223 gives phase 31 and passes, while 32 + 192
    // = 224 gives phase 32 and carries.
    level.SetCounter(phase + 64 * 3);
    EXPECT_EQ(level.CanMove(&player, 0, 10, 3, 1, 0, 1), phase < 32) << phase;
    EXPECT_TRUE(level.CanMove(&player, 0, 11, 3, 1, 0, -1));
  }
  // A timed block, unlike a timed platform, blocks from every side tried here during its solid
  // half; 40 lies in the half from 32 to 63.
  level.SetField(0, 5, Tile::TimedBlock1);
  level.SetCounter(40);
  EXPECT_FALSE(level.CanMove(&player, 0, 11, 3, 1, 0, -1));
  EXPECT_FALSE(level.CanMove(&player, 3, 10, 1, 2, -1, 0));
}

TEST_F(TileRules, KeysAndDoors) {
  level.SetField(2, 0, Tile::RedKey);
  level.SetField(3, 0, Tile::RedDoor);
  level.SetField(3, 1, Tile::RedDoor);
  EXPECT_TRUE(At(5, 0).Move(level, 1, 0, 3, 2));
  EXPECT_TRUE(player.redKey);
  EXPECT_EQ(level.Message(), "Red Key collected!");
  EXPECT_EQ(level.MessageTicks(), 100);
  // From x = 9 the right edge enters column 12, which is tile column 3; y = 2 below selects tile
  // row 1, the second door.
  EXPECT_TRUE(At(9, 0).Move(level, 1, 0, 3, 2));
  EXPECT_EQ(level.Field(3, 0), Tile::Empty);
  EXPECT_TRUE(At(9, 2).Move(level, 1, 0, 3, 2)) << "the key stays and opens the next red door";
  EXPECT_TRUE(player.redKey);
  level.SetField(4, 0, Tile::GreenDoor);
  EXPECT_FALSE(At(13, 0).Move(level, 1, 0, 3, 2));
  EXPECT_EQ(level.Field(4, 0), Tile::GreenDoor);
  // One sound for the key and one for each red door; the refused green door is silent.
  EXPECT_EQ(sounds.played.size(), 3u);
}

// Whichever of the three doors is touched, the whole unbroken run above and below it opens for a
// single key, and the wall at its top end stays. Without a key nothing happens, not even a message
// or a sound.
TEST_F(TileRules, GreyDoorColumnOpensWithOneKey) {
  for (int probed : {0, 1, 2}) {
    // A new level also clears the message left by the round before, which the check for zero
    // message ticks needs.
    level = Game::CLevel();
    level.Fill(Tile::Empty);
    for (int j = 3; j < 6; ++j) level.SetField(2, j, Tile::GreyDoor);
    level.SetField(2, 2, Tile::Wall);
    player.greyKeys = 0;
    sounds.played.clear();
    EXPECT_FALSE(At(5, 2 * (3 + probed)).Move(level, 1, 0, 3, 2));
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(level.MessageTicks(), 0);
    player.greyKeys = 1;
    EXPECT_TRUE(At(5, 2 * (3 + probed)).Move(level, 1, 0, 3, 2));
    for (int j = 3; j < 6; ++j) EXPECT_EQ(level.Field(2, j), Tile::Empty) << probed;
    EXPECT_EQ(level.Field(2, 2), Tile::Wall);
    EXPECT_EQ(player.greyKeys, 0);
    EXPECT_EQ(level.Message(), "You have 0 grey keys left!");
  }
  level.SetField(2, 0, Tile::GreyKey);
  EXPECT_TRUE(At(5, 0).Move(level, 1, 0, 3, 2));
  EXPECT_EQ(level.Message(), "You now have 1 grey keys!");
}

// The tiles that change the size block the step that triggers them, while spikes let it through
// and kill.
TEST_F(TileRules, ShrinkerGrowerSpikesAndPickups) {
  level.SetField(2, 0, Tile::Shrinker);
  EXPECT_FALSE(At(5, 0).Move(level, 1, 0, 3, 4));
  EXPECT_EQ(player.height, 2);
  level.SetField(2, 0, Tile::Empty);
  level.SetField(2, 2, Tile::Grower);
  EXPECT_FALSE(At(5, 4).Move(level, 1, 0, 3, 2));
  EXPECT_EQ(player.height, 4);
  // Growing from 2 to 4 moves the top from 4 up to 2, so the feet stay on row 5.
  EXPECT_EQ(player.y, 2);
  level.SetField(2, 2, Tile::Empty);
  level.SetField(2, 0, Tile::Spikes);
  EXPECT_TRUE(At(5, 0).Move(level, 1, 0, 3, 2));
  EXPECT_TRUE(player.dead);
  struct Case {
    int code;
    const char* message;
    // A pointer to member lets one loop check a different flag of the player for each pickup.
    bool CPlayer::*flag;
  };
  const Case cases[] = {{Tile::PipePowerUp, "Pipes are enabled!", &CPlayer::pipesEnabled},
                        {Tile::AntiGravityPowerUp, "Anti-Gravity uplift enabled!", &CPlayer::antiGravity},
                        {Tile::GoldHeart, "Gold Heart collected!", &CPlayer::saveRequest},
                        {Tile::HeartRadar, "Heart Radar activated!", &CPlayer::radar},
                        {Tile::GreenKey, "Green Key collected!", &CPlayer::greenKey},
                        {Tile::BlueKey, "Blue Key collected!", &CPlayer::blueKey}};
  // The player is already dead from the spikes here, and Move still collects: it does not look at
  // that flag.
  for (const Case& c : cases) {
    level.SetField(2, 0, c.code);
    EXPECT_TRUE(At(5, 0).Move(level, 1, 0, 3, 2)) << c.code;
    EXPECT_EQ(level.Field(2, 0), Tile::Empty);
    EXPECT_TRUE(player.*c.flag);
    EXPECT_EQ(level.Message(), c.message);
  }
  EXPECT_EQ(player.goldHearts, 1);
}

TEST_F(TileRules, CrumblingWallBreaksOnlySideways) {
  level.SetField(2, 0, Tile::CrumblingWall);
  level.SetField(0, 2, Tile::CrumblingWall);
  // The step down enters row 4, the top of tile (0, 2), and the wall holds; only the sideways step
  // removes one.
  EXPECT_FALSE(At(0, 0).Move(level, 0, 1, 3, 4));
  EXPECT_EQ(level.Field(0, 2), Tile::CrumblingWall);
  EXPECT_TRUE(At(5, 0).Move(level, 1, 0, 3, 2));
  EXPECT_EQ(level.Field(2, 0), Tile::Empty);
}

// The same step down is tried twice, with nothing changed but the climbing flag.
TEST_F(TileRules, LadderInAWallPassesOnlyWhileClimbing) {
  level.SetField(0, 2, Tile::WallLadder);
  EXPECT_FALSE(At(0, 0).Move(level, 0, 1, 3, 4));
  player.climbing = true;
  EXPECT_TRUE(At(0, 0).Move(level, 0, 1, 3, 4));
}

// The map is 1600 by 800 cells. At (1597, 796) a player of 3 by 4 fills the last column and row,
// 1599 and 799, so only the start one cell further left has room to step right.
TEST_F(TileRules, StepsOffTheMapAreRefused) {
  EXPECT_FALSE(At(0, 0).Move(level, -1, 0, 3, 4));
  EXPECT_FALSE(At(0, 0).Move(level, 0, -1, 3, 4));
  EXPECT_FALSE(At(1597, 796).Move(level, 1, 0, 3, 4));
  EXPECT_FALSE(At(1597, 796).Move(level, 0, 1, 3, 4));
  EXPECT_TRUE(At(1596, 796).Move(level, 1, 0, 3, 4));
}

}  // namespace
