/*
 * Gives a search a target and a distance to it. NearestPickUp scans the map for the closest heart
 * tile; the Guide constructor runs Dijkstra's algorithm outward from a tile, so that StepsFrom is
 * a mere table lookup.
 */
#include "tools/route/Guide.h"

#include <cstdlib>
#include <functional>
#include <queue>
#include <utility>

#include "game/TileCodes.h"

namespace Tools {

namespace {
namespace Tile = Game::Tile;
}  // namespace

bool Guide::Passable(int code) { return !Tile::Of(code).rock; }

Guide::Guide(const Game::CLevel& level, int targetColumn, int targetRow) : column(targetColumn), row(targetRow) {
  constexpr std::uint32_t kFar = 0xFFFFFFFFu;
  steps.assign(static_cast<size_t>(kWide) * kHigh, kFar);
  using Entry = std::pair<std::uint32_t, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  // The target is not tested with Passable and must lie inside the map, as it indexes steps
  // unchecked.
  steps[static_cast<size_t>(column + kWide * row)] = 0;
  open.push({0, column + kWide * row});
  while (!open.empty()) {
    const auto [d, at] = open.top();
    open.pop();
    // A tile is queued again when a shorter way turns up; its older, longer entry is skipped here.
    if (d != steps[static_cast<size_t>(at)]) continue;
    const int x = at % kWide, y = at / kWide;
    const int next[4][3] = {{x - 1, y, 4}, {x + 1, y, 4}, {x, y - 1, 2}, {x, y + 1, 2}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= kWide || n[1] >= kHigh) continue;
      const int to = n[0] + kWide * n[1];
      if (!Passable(level.Cells()[to]) || d + static_cast<std::uint32_t>(n[2]) >= steps[static_cast<size_t>(to)])
        continue;
      steps[static_cast<size_t>(to)] = d + static_cast<std::uint32_t>(n[2]);
      open.push({steps[static_cast<size_t>(to)], to});
    }
  }
}

bool NearestPickUp(const Game::CLevel& level, const Game::CPlayer& p, int& column, int& row) {
  long best = -1;
  for (int i = 0; i < kWide * kHigh; ++i) {
    const int code = level.Cells()[i];
    if (!Tile::IsHeart(code)) continue;
    // The larger of the two distances in figure cells: tile (5, 3) counts as (21, 6), so from (10,
    // 10) d is max(11, 4) = 11.
    const long d = std::max(std::abs(4 * (i % kWide) + 1 - p.x), std::abs(2 * (i / kWide) - p.y));
    if (best < 0 || d < best) {
      best = d;
      column = i % kWide;
      row = i / kWide;
    }
  }
  return best >= 0;
}

}  // namespace Tools
