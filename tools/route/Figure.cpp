#include "tools/route/Figure.h"

#include "game/TileCodes.h"

namespace Tools {

namespace {

namespace Tile = Game::Tile;

// The timed blocks and platforms, and the shrinker and grower between them
// in the codes.
bool NearTimed(int code) { return code >= Tile::TimedBlock1 && code <= Tile::TimedPlatform4; }

}  // namespace

std::vector<bool> TimedNearby(const Game::CLevel& level) {
  std::vector<bool> near(static_cast<size_t>(kWide) * kHigh, false);
  for (int y = 0; y < kHigh; ++y)
    for (int x = 0; x < kWide; ++x) {
      if (!NearTimed(level.Cells()[x + kWide * y])) continue;
      for (int j = std::max(y - 5, 0); j <= std::min(y + 5, kHigh - 1); ++j)
        for (int i = std::max(x - 4, 0); i <= std::min(x + 4, kWide - 1); ++i) near[i + kWide * j] = true;
    }
  return near;
}

std::string Where(const Game::CPlayer& p) { return "cell (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

}  // namespace Tools
