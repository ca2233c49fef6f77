// The figure's state in the route's searches, one logic step of it, and what
// the step may change around it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/Level.h"
#include "game/Player.h"
#include "game/TileCodes.h"
#include "tools/route/HeldKeys.h"

namespace Tools {

inline constexpr int kWide = Game::CLevel::MapWidth, kHigh = Game::CLevel::MapHeight;

// The keys a search tries from every state.
inline constexpr std::uint8_t kMoves[] = {
    0, kRouteLeft, kRouteRight, kRouteUp, kRouteDown, kRouteSpace, kRouteSpace | kRouteLeft, kRouteSpace | kRouteRight};

// A state of the figure: the player with the level's counter and switch
// state, and in a search the state it came from and the keys held since.
struct Node {
  Game::CPlayer player;
  int counter;
  bool switchState;
  std::int32_t parent;
  std::uint8_t keys;
};

// One logic step of the node's figure with its keys held, from its phase and
// switch, which it takes on.
inline void StepFigure(Game::CLevel& level, HeldKeys& keys, Node& node) {
  level.SetCounter(node.counter);
  level.SetSwitchState(node.switchState);
  keys.held = node.keys;
  level.Tick();
  node.player.Update(level);
  node.counter = level.Counter();
  node.switchState = level.SwitchState();
}

// The tiles one logic step can change lie within a few tiles of the figure
// (its probes reach one cell around the body and it moves at most a few
// cells); a grey door, which opens a whole column, also costs a grey key.
struct Window {
  int x0, y0, x1, y1;
  int saved[8 * 10];
  Window(const Game::CLevel& level, const Game::CPlayer& p)
      : x0(std::max(p.x / 4 - 2, 0)),
        y0(std::max(p.y / 2 - 3, 0)),
        x1(std::min(p.x / 4 + 3, kWide - 1)),
        y1(std::min(p.y / 2 + 4, kHigh - 1)) {
    int* out = saved;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) *out++ = level.Cells()[x + kWide * y];
  }
  bool Differs(const Game::CLevel& level) const {
    const int* in = saved;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x, ++in)
        if (level.Cells()[x + kWide * y] != *in) return true;
    return false;
  }
  // True when a tile differs; puts every tile back.
  bool Restore(Game::CLevel& level) const {
    bool changed = false;
    const int* in = saved;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x, ++in) {
        int& cell = level.Cells()[x + kWide * y];
        changed = changed || cell != *in;
        cell = *in;
      }
    return changed;
  }
};

// Where the route may pause between pick-ups: on the ground, in no travel,
// away from timed tiles (a platform may drop it, a block may close on it).
inline bool Settled(const Node& n, const std::vector<bool>& timedNear) {
  const Game::CPlayer& p = n.player;
  const int column = std::clamp(p.x / 4, 0, kWide - 1), row = std::clamp(p.y / 2, 0, kHigh - 1);
  return p.standing && !p.InPipe() && !p.jumping && !p.climbing && !p.onRope && !p.uplift &&
         !timedNear[column + kWide * row];
}

// The hearts and gold hearts of a player that has taken every one left on
// the level.
struct HeartTotals {
  int hearts, goldHearts;
  HeartTotals(const Game::CLevel& level, const Game::CPlayer& player)
      : hearts(player.hearts + level.Count(Game::Tile::Heart)),
        goldHearts(player.goldHearts + level.Count(Game::Tile::GoldHeart)) {}
  bool HeldBy(const Game::CPlayer& p) const { return p.hearts == hearts && p.goldHearts == goldHearts; }
};

// Tiles near a timed block or platform, where the phase belongs to the state.
std::vector<bool> TimedNearby(const Game::CLevel& level);

// "cell (x, y)" of the figure.
std::string Where(const Game::CPlayer& p);

}  // namespace Tools
