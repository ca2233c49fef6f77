// The map's tile codes, the numbers the level file holds, and one table of
// what each tile is: its name, its look, what it does to a step that probes
// it, and how the map tools show it. The game's drawing and rules, the map
// source, the map picture and the route tool read the table.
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

// One text cell of a tile's look: a glyph of code page 437 in a foreground
// on a background colour; glyph 0 leaves the cell as it was.
struct Cell {
  std::uint8_t glyph = 0, foreground = 0, background = 0;
};
// A tile's 4 by 2 cells, the top row from the left first.
using Face = std::array<Cell, 8>;

// Which face of its look a tile shows; the level picks it at each drawing.
enum class Shows : std::uint8_t {
  Nothing,   // no cell: what lies below shows
  Steady,    // the first face
  Blinking,  // the first while the level's counter modulo 8 is below 4, the second from 4
  Switched,  // the first while the switch state is false, the second while it is true
  Timed,     // the first while the timed tile lets steps through, the second in its phases
};

struct Look {
  Shows shows = Shows::Nothing;
  Face first{}, second{};
};

constexpr Look Steady(const Face& face) { return {Shows::Steady, face, {}}; }
constexpr Look Blinking(const Face& first, const Face& second) { return {Shows::Blinking, first, second}; }
constexpr Look Switched(const Face& off, const Face& on) { return {Shows::Switched, off, on}; }
constexpr Look Timed(const Face& passing, const Face& solid) { return {Shows::Timed, passing, solid}; }

// The faces the table's looks are made of.
namespace Faces {

using Row = Cell[4];

// The two rows; the bottom one untouched when not given.
constexpr Face Rows(const Row& top, const Row& bottom = {}) {
  return {top[0], top[1], top[2], top[3], bottom[0], bottom[1], bottom[2], bottom[3]};
}
// The same row twice.
constexpr Face Twice(const Row& row) { return Rows(row, row); }
// The cell in all eight places.
constexpr Face Block(Cell cell) { return Twice({cell, cell, cell, cell}); }
// The cell along the top row only.
constexpr Face Strip(Cell cell) { return Rows({cell, cell, cell, cell}); }
// A double-line frame.
constexpr Face Frame(std::uint8_t foreground, std::uint8_t background) {
  const auto in = [&](std::uint8_t glyph) { return Cell{glyph, foreground, background}; };
  return Rows({in(201), in(205), in(205), in(187)}, {in(200), in(205), in(205), in(188)});
}
constexpr Face Key(std::uint8_t foreground) {
  return Rows({{79, foreground, 3}, {196, foreground, 3}, {203, foreground, 3}, {}});
}
constexpr Face Ladder(std::uint8_t background) {
  return Twice({{204, 6, background}, {205, 6, background}, {205, 6, background}, {185, 6, background}});
}
// The heart's frames: wide, then narrow.
constexpr Face WideHeart(std::uint8_t bright, std::uint8_t dark) {
  return Rows({{219, bright, 0}, {220, dark, 3}, {220, dark, 3}, {219, bright, 0}},
              {{223, dark, 3}, {219, dark, 0}, {219, dark, 0}, {223, dark, 3}});
}
constexpr Face NarrowHeart(std::uint8_t bright, std::uint8_t dark) {
  return Rows({{}, {219, bright, 0}, {219, bright, 0}, {}}, {{}, {219, dark, 0}, {219, dark, 0}, {}});
}
// A belt: arrow heads on grey over a wall, the heads in the second and fourth
// cells or, shifted, in the first and third.
constexpr Face Conveyor(std::uint8_t arrow, bool shifted) {
  const Cell blank{32, 0, 8}, head{arrow, 0, 8}, belt{219, 4, 0};
  return shifted ? Rows({head, blank, head, blank}, {belt, belt, belt, belt})
                 : Rows({blank, head, blank, head}, {belt, belt, belt, belt});
}

}  // namespace Faces

using Colour = std::array<std::uint8_t, 3>;

// A tile's item in the legend of the map picture: the items stand in the
// order of their places.
struct Swatch {
  int place = 0;
  const char* text = nullptr;  // none: the tile has no item
};

struct Info {
  int code = -1;
  const char* name = "";
  char character = 0;  // the tile in the map source; none outside the table
  Passage passage = Passage::Solid;
  // Solid to every figure for good: no key, power, phase or way of stepping
  // takes it through (the route tool's guide goes round it).
  bool rock = false;
  bool heart = false;           // a heart or gold heart: the win needs them all, the radar counts them
  bool deadly = false;          // the player's probe reaching it kills the player
  int openedBy = -1;            // a door: the key tile whose key opens it
  Phases timed = Phases::None;  // a timed block or platform: when it is solid
  Look look{};
  // Its square in the map picture. Walls and the back wall stay dull, so that
  // the open space, the hearts and the tiles with a rule stand out; codes
  // outside the table are loud.
  Colour colour{255, 0, 255};
  Swatch swatch{};
};

// Index = code: what each tile is. A tile without a passage is solid. Adding
// a tile is a name above and a row here; what it does beyond its passage is
// the rules' code (the level's effects, the player's moves).
inline constexpr auto kTable = std::to_array<Info>({
    {.code = Empty,
     .name = "empty space",
     .character = '.',
     .passage = Passage::Open,
     .look = Steady(Faces::Block({219, 3, 0})),
     .colour = {12, 12, 20},
     .swatch = {10, "open"}},
    {.code = Wall,
     .name = "wall",
     .character = '#',
     .rock = true,
     .look = Steady(Faces::Block({219, 4, 0})),
     .colour = {92, 92, 104},
     .swatch = {20, "wall"}},
    {.code = Heart,
     .name = "heart",
     .character = 'h',
     .passage = Passage::Open,
     .heart = true,
     .look = Blinking(Faces::WideHeart(12, 4), Faces::NarrowHeart(12, 4)),
     .colour = {235, 40, 64},
     .swatch = {40, "heart"}},
    {.code = Ladder,
     .name = "ladder",
     .character = 'H',
     .passage = Passage::Open,
     .look = Steady(Faces::Ladder(3)),
     .colour = {176, 120, 48},
     .swatch = {60, "ladder"}},
    {.code = WallLadder,
     .name = "ladder in a wall",
     .character = 'L',
     .passage = Passage::WhileClimbing,
     .look = Steady(Faces::Ladder(4)),
     .colour = {136, 96, 48}},
    {.code = Spikes,
     .name = "spikes",
     .character = '^',
     .passage = Passage::Open,
     .deadly = true,
     .look = Steady(
         Faces::Rows({{94, 7, 3}, {}, {94, 12, 3}, {}}, {{179, 7, 3}, {179, 12, 3}, {179, 7, 3}, {179, 7, 3}})),
     .colour = {245, 245, 245},
     .swatch = {90, "spikes"}},
    {.code = ConveyorRight,
     .name = "conveyor to the right",
     .character = '>',
     .rock = true,
     .look = Blinking(Faces::Conveyor(62, false), Faces::Conveyor(62, true)),
     .colour = {255, 140, 0},
     .swatch = {100, "conveyor"}},
    {.code = ConveyorLeft,
     .name = "conveyor to the left",
     .character = '<',
     .rock = true,
     .look = Blinking(Faces::Conveyor(60, false), Faces::Conveyor(60, true)),
     .colour = {205, 105, 0}},
    {.code = SwitchDoorA,
     .name = "switch door A",
     .character = 'a',
     .passage = Passage::SwitchOff,
     .look = Switched(Faces::Frame(2, 3), Faces::Frame(2, 4)),
     .colour = {0, 150, 150},
     .swatch = {120, "switch door"}},
    {.code = Switch,
     .name = "switch",
     .character = 'S',
     .rock = true,
     .look = Switched(Faces::Rows({{218, 15, 4}, {196, 2, 4}, {196, 2, 4}, {191, 2, 4}},
                                  {{192, 2, 4}, {196, 2, 4}, {196, 2, 4}, {217, 2, 4}}),
                      Faces::Rows({{201, 15, 4}, {205, 2, 4}, {205, 2, 4}, {187, 2, 4}},
                                  {{200, 2, 4}, {205, 2, 4}, {205, 2, 4}, {188, 2, 4}})),
     .colour = {0, 235, 235},
     .swatch = {110, "switch"}},
    {.code = SwitchDoorB,
     .name = "switch door B",
     .character = 'b',
     .passage = Passage::SwitchOn,
     .look = Switched(Faces::Frame(2, 4), Faces::Frame(2, 3)),
     .colour = {0, 100, 170}},
    {.code = OneWayPlatform,
     .name = "one-way platform",
     .character = '_',
     .passage = Passage::OneWay,
     .look = Steady(Faces::Strip({205, 1, 4})),
     .colour = {190, 190, 100},
     .swatch = {80, "platform"}},
    {.code = Rope,
     .name = "rope",
     .character = '-',
     .passage = Passage::Open,
     .look = Steady(Faces::Strip({196, 15, 3})),
     .colour = {210, 175, 125},
     .swatch = {70, "rope"}},
    {.code = RedKey,
     .name = "red key",
     .character = 'r',
     .passage = Passage::Open,
     .look = Steady(Faces::Key(4)),
     .colour = {255, 90, 90},
     .swatch = {140, "key"}},
    {.code = GreenKey,
     .name = "green key",
     .character = 'g',
     .passage = Passage::Open,
     .look = Steady(Faces::Key(2)),
     .colour = {90, 255, 90}},
    {.code = BlueKey,
     .name = "blue key",
     .character = 'u',
     .passage = Passage::Open,
     .look = Steady(Faces::Key(1)),
     .colour = {100, 140, 255}},
    {.code = RedDoor,
     .name = "red door",
     .character = 'R',
     .openedBy = RedKey,
     .look = Steady(Faces::Frame(4, 0)),
     .colour = {170, 0, 0},
     .swatch = {150, "door"}},
    {.code = GreenDoor,
     .name = "green door",
     .character = 'G',
     .openedBy = GreenKey,
     .look = Steady(Faces::Frame(2, 0)),
     .colour = {0, 135, 0}},
    {.code = BlueDoor,
     .name = "blue door",
     .character = 'U',
     .openedBy = BlueKey,
     .look = Steady(Faces::Frame(1, 0)),
     .colour = {0, 40, 180}},
    {.code = CrumblingWall,
     .name = "crumbling wall",
     .character = '%',
     .look = Steady(Faces::Block({177, 6, 0})),
     .colour = {150, 95, 70},
     .swatch = {130, "crumbling"}},
    {.code = GreenWall,
     .name = "green wall",
     .character = 'W',
     .rock = true,
     .look = Steady(Faces::Block({177, 2, 0})),
     .colour = {40, 95, 40}},
    {.code = BackWall,
     .name = "back wall",
     .character = ':',
     .passage = Passage::Open,
     .look = Steady(Faces::Block({176, 8, 0})),
     .colour = {40, 40, 58},
     .swatch = {30, "back wall"}},
    {.code = VerticalPipe,
     .name = "vertical pipe",
     .character = '|',
     .look = Steady(Faces::Twice({{179, 6, 0}, {177, 6, 0}, {177, 6, 0}, {179, 6, 0}})),
     .colour = {120, 210, 120},
     .swatch = {160, "pipe"}},
    {.code = UpliftField,
     .name = "uplift field",
     .character = '~',
     .passage = Passage::Open,
     .look = Steady(Faces::Block({8, 3, 11})),
     .colour = {130, 190, 255},
     .swatch = {170, "uplift"}},
    // Closed in their phases; open, they show their digit.
    {.code = TimedBlock1,
     .name = "timed block 1",
     .character = '1',
     .passage = Passage::TimedBlock,
     .timed = Phases::SecondHalf,
     .look = Timed(Faces::Block({'1', 7, 0}), Faces::Block({177, 7, 0})),
     .colour = {200, 0, 120},
     .swatch = {180, "timed block"}},
    {.code = TimedBlock2,
     .name = "timed block 2",
     .character = '2',
     .passage = Passage::TimedBlock,
     .timed = Phases::Ends,
     .look = Timed(Faces::Block({'2', 7, 0}), Faces::Block({177, 7, 0})),
     .colour = {180, 0, 110}},
    {.code = TimedBlock3,
     .name = "timed block 3",
     .character = '3',
     .passage = Passage::TimedBlock,
     .timed = Phases::FirstHalf,
     .look = Timed(Faces::Block({'3', 7, 0}), Faces::Block({177, 7, 0})),
     .colour = {160, 0, 100}},
    {.code = TimedBlock4,
     .name = "timed block 4",
     .character = '4',
     .passage = Passage::TimedBlock,
     .timed = Phases::Middle,
     .look = Timed(Faces::Block({'4', 7, 0}), Faces::Block({177, 7, 0})),
     .colour = {140, 0, 90}},
    {.code = Shrinker,
     .name = "shrinker",
     .character = 'v',
     .rock = true,
     .look = Steady(Faces::Block({31, 9, 4})),
     .colour = {255, 255, 0},
     .swatch = {200, "shrinker"}},
    {.code = Grower,
     .name = "grower",
     .character = 'A',
     .rock = true,
     .look = Steady(Faces::Block({30, 9, 4})),
     .colour = {200, 200, 0},
     .swatch = {210, "grower"}},
    // Carrying in their phases; not carrying, they show their digit.
    {.code = TimedPlatform1,
     .name = "timed platform 1",
     .character = '5',
     .passage = Passage::TimedPlatform,
     .timed = Phases::SecondHalf,
     .look = Timed(Faces::Strip({'1', 8, 0}), Faces::Strip({205, 2, 4})),
     .colour = {230, 110, 190},
     .swatch = {190, "timed platform"}},
    {.code = TimedPlatform2,
     .name = "timed platform 2",
     .character = '6',
     .passage = Passage::TimedPlatform,
     .timed = Phases::Ends,
     .look = Timed(Faces::Strip({'2', 8, 0}), Faces::Strip({205, 2, 4})),
     .colour = {210, 100, 175}},
    {.code = TimedPlatform3,
     .name = "timed platform 3",
     .character = '7',
     .passage = Passage::TimedPlatform,
     .timed = Phases::FirstHalf,
     .look = Timed(Faces::Strip({'3', 8, 0}), Faces::Strip({205, 2, 4})),
     .colour = {190, 90, 160}},
    {.code = TimedPlatform4,
     .name = "timed platform 4",
     .character = '8',
     .passage = Passage::TimedPlatform,
     .timed = Phases::Middle,
     .look = Timed(Faces::Strip({'4', 8, 0}), Faces::Strip({205, 2, 4})),
     .colour = {170, 80, 145}},
    {.code = PipePowerUp,
     .name = "pipe power-up",
     .character = 'p',
     .passage = Passage::Open,
     .look = Steady(Faces::Rows({{}, {79, 14, 3}, {}, {}}, {{201, 14, 3}, {202, 14, 3}, {187, 14, 3}, {}})),
     .colour = {0, 255, 130},
     .swatch = {220, "power-up"}},
    {.code = AntiGravityPowerUp,
     .name = "anti-gravity power-up",
     .character = 'z',
     .passage = Passage::Open,
     .look = Steady(Faces::Strip({30, 0, 11})),
     .colour = {160, 220, 255}},
    {.code = GreyKey,
     .name = "grey key",
     .character = 'k',
     .passage = Passage::Open,
     .look = Steady(Faces::Key(8)),
     .colour = {210, 210, 210}},
    {.code = GreyDoor,
     .name = "grey door",
     .character = 'K',
     .openedBy = GreyKey,
     .look = Steady(Faces::Frame(8, 0)),
     .colour = {165, 165, 185}},
    {.code = HorizontalPipe,
     .name = "horizontal pipe",
     .character = '=',
     .look = Steady(Faces::Block({196, 6, 0})),
     .colour = {120, 210, 120}},
    {.code = GoldHeart,
     .name = "gold heart",
     .character = '*',
     .passage = Passage::Open,
     .heart = true,
     .look = Blinking(Faces::WideHeart(14, 6), Faces::NarrowHeart(14, 6)),
     .colour = {255, 215, 0},
     .swatch = {50, "gold heart"}},
    {.code = HeartRadar,
     .name = "heart radar",
     .character = '?',
     .passage = Passage::Open,
     .look = Steady(Faces::Rows({{219, 8, 0}, {220, 0, 3}, {220, 0, 3}, {219, 8, 0}},
                                {{223, 0, 3}, {219, 0, 0}, {219, 0, 0}, {223, 0, 3}})),
     .colour = {255, 255, 255},
     .swatch = {230, "heart radar"}},
});

// Codes 0 to Count - 1 have a row of the table; every other code draws
// nothing and blocks every step.
inline constexpr int Count = static_cast<int>(kTable.size());
// The editor's brush steps through the codes below this: every tile and the
// three codes after them, which have no look.
inline constexpr int BrushCount = Count + 3;

// Every row stands at its code, draws something, has a character of its own
// and keeps its flags in step with its passage; no two legend items share a
// place.
constexpr bool WellFormed() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    const Info& tile = kTable[i];
    if (tile.code != static_cast<int>(i) || tile.look.shows == Shows::Nothing) return false;
    if (tile.character <= ' ' || tile.character > '~') return false;
    if (tile.rock && (tile.passage != Passage::Solid || tile.openedBy >= 0)) return false;
    if ((tile.timed != Phases::None) != (tile.passage == Passage::TimedBlock || tile.passage == Passage::TimedPlatform))
      return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kTable[j].character == tile.character) return false;
      const Swatch& other = kTable[j].swatch;
      if (tile.swatch.text != nullptr && other.text != nullptr && other.place == tile.swatch.place) return false;
    }
  }
  return true;
}
static_assert(WellFormed());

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
