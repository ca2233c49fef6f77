// The level file and save file readers on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Debug.h"
#include "core/MemoryStream.h"
#include "game/Level.h"
#include "game/PlaySession.h"

namespace {

// The cells a level file of these bytes holds whole, after its name (the
// offset of the first).
size_t CellsHeld(const uint8_t* data, size_t size, size_t& first) {
  first = 0;
  if (size < 4) return 0;
  uint32_t length = 0;
  std::memcpy(&length, data, 4);
  if (size - 4 < length) return 0;
  first = 4 + size_t{length};
  const size_t cells = (size - first) / 4;
  return cells < Game::CLevel::CellBytes / 4 ? cells : Game::CLevel::CellBytes / 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    LogSettings::Instance().OutputMask = 0;
    return true;
  }();
  (void)quiet;
  static Game::CLevel level;
  static Game::CPlaySession session;
  static const int greyKeysOfTheGame = Game::CPlaySession().Level().Count(Game::Tile::GreyKey);
  // A file cut short gives the whole cells it holds; the others keep what
  // they held. The map holds this code everywhere before each read.
  constexpr int kBefore = -7;
  static const std::vector<int> before = [] {
    level.Fill(kBefore);
    return std::vector<int>(level.Cells(), level.Cells() + Game::CLevel::CellBytes / 4);
  }();
  MemoryStream a(data, static_cast<uint32_t>(size), 1);
  const bool whole = level.Read(a, "fuzz");
  size_t first = 0;
  const size_t held = CellsHeld(data, size, first);
  if (whole != (held == before.size())) __builtin_trap();
  int* cells = level.Cells();
  if (held > 0 && std::memcmp(cells, data + first, 4 * held) != 0) __builtin_trap();
  if (std::memcmp(cells + held, before.data() + held, 4 * (before.size() - held)) != 0) __builtin_trap();
  std::memcpy(cells, before.data(), 4 * held);
  MemoryStream b(data, static_cast<uint32_t>(size), 1);
  if (session.ReadSave(b, "fuzz")) {
    const Game::CPlayer& p = *session.Player();
    if (p.width != 3 || (p.height != 2 && p.height != 4)) __builtin_trap();
    // A save that loads agrees with its map: what was collected and what is
    // left make the game's totals, and no more grey keys are held than have
    // gone from it.
    const Game::CLevel& map = session.Level();
    if (p.hearts + map.Count(Game::Tile::Heart) != session.totalHearts ||
        p.goldHearts + map.Count(Game::Tile::GoldHeart) != session.totalGoldHearts ||
        p.greyKeys + map.Count(Game::Tile::GreyKey) > greyKeysOfTheGame)
      __builtin_trap();
  }
  return 0;
}
