// The level file and save file readers on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "core/Debug.h"
#include "core/MemoryStream.h"
#include "game/Level.h"
#include "game/PlaySession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    LogSettings::Instance().OutputMask = 0;
    return true;
  }();
  (void)quiet;
  static Game::CLevel level;
  static Game::CPlaySession session;
  MemoryStream a(data, static_cast<uint32_t>(size), 1);
  level.Read(a, "fuzz");
  MemoryStream b(data, static_cast<uint32_t>(size), 1);
  if (session.ReadSave(b, "fuzz")) {
    const Game::CPlayer& p = *session.Player();
    if (p.width != 3 || (p.height != 2 && p.height != 4)) __builtin_trap();
    // A save that loads agrees with its map: what was collected and what is
    // left make the game's totals.
    const Game::CLevel& map = session.Level();
    if (p.hearts + map.Count(Game::Tile::Heart) != session.totalHearts ||
        p.goldHearts + map.Count(Game::Tile::GoldHeart) != session.totalGoldHearts)
      __builtin_trap();
  }
  return 0;
}
