// The map's tile codes, the numbers the level file holds: one table of their
// names and of what each does to a step that probes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Game::Tile {

inline constexpr int Empty = 0;
inline constexpr int Wall = 1;
inline constexpr int Heart = 2;
inline constexpr int Ladder = 3;
inline constexpr int WallLadder = 4;
inline constexpr int Spikes = 5;
inline constexpr int ConveyorRight = 6;
inline constexpr int ConveyorLeft = 7;
inline constexpr int SwitchDoorA = 8;
inline constexpr int Switch = 9;
inline constexpr int SwitchDoorB = 10;
inline constexpr int OneWayPlatform = 11;
inline constexpr int Rope = 12;
inline constexpr int RedKey = 13;
inline constexpr int GreenKey = 14;
inline constexpr int BlueKey = 15;
inline constexpr int RedDoor = 16;
inline constexpr int GreenDoor = 17;
inline constexpr int BlueDoor = 18;
inline constexpr int CrumblingWall = 19;
inline constexpr int GreenWall = 20;
inline constexpr int BackWall = 21;
inline constexpr int VerticalPipe = 22;
inline constexpr int UpliftField = 23;
inline constexpr int TimedBlock1 = 24;
inline constexpr int TimedBlock2 = 25;
inline constexpr int TimedBlock3 = 26;
inline constexpr int TimedBlock4 = 27;
inline constexpr int Shrinker = 28;
inline constexpr int Grower = 29;
inline constexpr int TimedPlatform1 = 30;
inline constexpr int TimedPlatform2 = 31;
inline constexpr int TimedPlatform3 = 32;
inline constexpr int TimedPlatform4 = 33;
inline constexpr int PipePowerUp = 34;
inline constexpr int AntiGravityPowerUp = 35;
inline constexpr int GreyKey = 36;
inline constexpr int GreyDoor = 37;
inline constexpr int HorizontalPipe = 38;
inline constexpr int GoldHeart = 39;
inline constexpr int HeartRadar = 40;

// Codes 0 to Count - 1 have a name, a look and a rule; every other code draws
// nothing and blocks every step.
inline constexpr int Count = 41;
// The editor's brush steps through the codes below this, so it also paints
// the first few codes without a look.
inline constexpr int BrushCount = 44;

// How a step passes the tile once the tile's effect on the player is done: a
// heart or key taken, a door opened or a crumbling wall broken is empty by
// then, so those shut tiles count as solid.
enum class Passage : std::uint8_t {
  Open,           // every step
  Solid,          // no step
  WhileClimbing,  // only a climbing player's
  SwitchOff,      // every step while the switch state is false
  SwitchOn,       // every step while it is true
  OneWay,         // every step but one downward into its top row
  TimedBlock,     // every step while the block is open
  TimedPlatform,  // every step but one downward into its top row while it carries
};

// The phases (the level's animation counter modulo 64, 0 to 63) in which a
// timed block is closed or a timed platform carries.
enum class Phases : std::uint8_t {
  None,
  FirstHalf,   // 0 to 31
  SecondHalf,  // 32 to 63
  Middle,      // 16 to 47
  Ends,        // 0 to 15 and 48 to 63
};

constexpr bool Within(Phases phases, int phase) {
  switch (phases) {
    case Phases::None: break;
    case Phases::FirstHalf: return phase < 32;
    case Phases::SecondHalf: return phase >= 32;
    case Phases::Middle: return phase >= 16 && phase < 48;
    case Phases::Ends: return phase < 16 || phase >= 48;
  }
  return false;
}

struct Info {
  int code = -1;
  const char* name = "";
  Passage passage = Passage::Solid;
  bool heart = false;   // a heart or gold heart: the win needs them all, the radar counts them
  bool deadly = false;  // the player's probe reaching it kills the player
  int openedBy = -1;    // a door: the key tile whose key opens it
  Phases timed = Phases::None;  // a timed block or platform: when it is solid
};

// Index = code. A tile without a passage is solid.
inline constexpr std::array<Info, Count> kTable{{
    {.code = Empty, .name = "empty space", .passage = Passage::Open},
    {.code = Wall, .name = "wall"},
    {.code = Heart, .name = "heart", .passage = Passage::Open, .heart = true},
    {.code = Ladder, .name = "ladder", .passage = Passage::Open},
    {.code = WallLadder, .name = "ladder in a wall", .passage = Passage::WhileClimbing},
    {.code = Spikes, .name = "spikes", .passage = Passage::Open, .deadly = true},
    {.code = ConveyorRight, .name = "conveyor to the right"},
    {.code = ConveyorLeft, .name = "conveyor to the left"},
    {.code = SwitchDoorA, .name = "switch door A", .passage = Passage::SwitchOff},
    {.code = Switch, .name = "switch"},
    {.code = SwitchDoorB, .name = "switch door B", .passage = Passage::SwitchOn},
    {.code = OneWayPlatform, .name = "one-way platform", .passage = Passage::OneWay},
    {.code = Rope, .name = "rope", .passage = Passage::Open},
    {.code = RedKey, .name = "red key", .passage = Passage::Open},
    {.code = GreenKey, .name = "green key", .passage = Passage::Open},
    {.code = BlueKey, .name = "blue key", .passage = Passage::Open},
    {.code = RedDoor, .name = "red door", .openedBy = RedKey},
    {.code = GreenDoor, .name = "green door", .openedBy = GreenKey},
    {.code = BlueDoor, .name = "blue door", .openedBy = BlueKey},
    {.code = CrumblingWall, .name = "crumbling wall"},
    {.code = GreenWall, .name = "green wall"},
    {.code = BackWall, .name = "back wall", .passage = Passage::Open},
    {.code = VerticalPipe, .name = "vertical pipe"},
    {.code = UpliftField, .name = "uplift field", .passage = Passage::Open},
    // Closed in their phases.
    {.code = TimedBlock1, .name = "timed block 1", .passage = Passage::TimedBlock, .timed = Phases::SecondHalf},
    {.code = TimedBlock2, .name = "timed block 2", .passage = Passage::TimedBlock, .timed = Phases::Ends},
    {.code = TimedBlock3, .name = "timed block 3", .passage = Passage::TimedBlock, .timed = Phases::FirstHalf},
    {.code = TimedBlock4, .name = "timed block 4", .passage = Passage::TimedBlock, .timed = Phases::Middle},
    {.code = Shrinker, .name = "shrinker"},
    {.code = Grower, .name = "grower"},
    // Carrying in their phases.
    {.code = TimedPlatform1, .name = "timed platform 1", .passage = Passage::TimedPlatform,
     .timed = Phases::SecondHalf},
    {.code = TimedPlatform2, .name = "timed platform 2", .passage = Passage::TimedPlatform, .timed = Phases::Ends},
    {.code = TimedPlatform3, .name = "timed platform 3", .passage = Passage::TimedPlatform,
     .timed = Phases::FirstHalf},
    {.code = TimedPlatform4, .name = "timed platform 4", .passage = Passage::TimedPlatform, .timed = Phases::Middle},
    {.code = PipePowerUp, .name = "pipe power-up", .passage = Passage::Open},
    {.code = AntiGravityPowerUp, .name = "anti-gravity power-up", .passage = Passage::Open},
    {.code = GreyKey, .name = "grey key", .passage = Passage::Open},
    {.code = GreyDoor, .name = "grey door", .openedBy = GreyKey},
    {.code = HorizontalPipe, .name = "horizontal pipe"},
    {.code = GoldHeart, .name = "gold heart", .passage = Passage::Open, .heart = true},
    {.code = HeartRadar, .name = "heart radar", .passage = Passage::Open},
}};

// True when the table's entries stand at their codes; the tables of the tools
// keyed by code check theirs the same way.
template <typename Entry, std::size_t N>
constexpr bool InCodeOrder(const std::array<Entry, N>& entries) {
  for (std::size_t i = 0; i < N; ++i)
    if (entries[i].code != static_cast<int>(i)) return false;
  return N == Count;
}
static_assert(InCodeOrder(kTable));

// Any code outside the table.
inline constexpr Info kNoTile{};

constexpr const Info& Of(int code) {
  return code >= 0 && code < Count ? kTable[static_cast<std::size_t>(code)] : kNoTile;
}

// The tests below, which the game and the route search make for every tile
// they look at, compare the code with the few that qualify; the table checks
// that they pick the same tiles as its entries.
constexpr bool IsHeart(int code) { return code == Heart || code == GoldHeart; }
constexpr bool IsDeadly(int code) { return code == Spikes; }
constexpr bool IsTimedBlock(int code) { return code >= TimedBlock1 && code <= TimedBlock4; }

template <typename Test, typename Pick>
constexpr bool Agree(Test test, Pick pick) {
  for (const Info& tile : kTable)
    if (test(tile.code) != pick(tile)) return false;
  return !test(kNoTile.code);
}
static_assert(Agree(IsHeart, [](const Info& tile) { return tile.heart; }));
static_assert(Agree(IsDeadly, [](const Info& tile) { return tile.deadly; }));
static_assert(Agree(IsTimedBlock, [](const Info& tile) { return tile.passage == Passage::TimedBlock; }));

// A timed block closed, or a timed platform carrying, at the phase.
constexpr bool TimedSolid(int code, int phase) { return Within(Of(code).timed, phase); }
// A timed block closed at the phase.
constexpr bool BlockClosed(int code, int phase) {
  return IsTimedBlock(code) && Within(kTable[static_cast<std::size_t>(code)].timed, phase);
}

}  // namespace Game::Tile
