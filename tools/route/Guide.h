// Where a search heads when nothing lies near: a pick-up tile and a guess of
// the steps to it from every tile.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/route/Figure.h"

namespace Tools {

// A tile the search heads for, with the steps to it from every tile over
// the tiles a figure may pass (the walls, belts, switches and size changers
// stop it), four a tile sideways and two up or down: a guess that ignores
// gravity but knows the rock.
struct Guide {
  int column = 0, row = 0;
  std::vector<std::uint32_t> steps;

  Guide(const Game::CLevel& level, int targetColumn, int targetRow);
  // The tiles the guess passes: all but the table's rock.
  static bool Passable(int code);
  // The guessed steps from the figure's feet to the tile.
  std::uint64_t StepsFrom(const Game::CPlayer& p) const {
    const int x = std::clamp((p.x + 1) / 4, 0, kWide - 1), y = std::clamp((p.y + p.height - 1) / 2, 0, kHigh - 1);
    const std::uint32_t d = steps[static_cast<size_t>(x + kWide * y)];
    return d == 0xFFFFFFFFu ? 1u << 20 : d;
  }
};

// The pick-up tile nearest the figure as the crow flies, or none.
bool NearestPickUp(const Game::CLevel& level, const Game::CPlayer& p, int& column, int& row);

}  // namespace Tools
