/*
 * Keeps the map, draws its visible part and rules on each step taken over it. CanMove turns a
 * strip of cells into tiles; for the player ApplyEffect acts first and may change the map, and
 * Passable then judges the code that is left. The counter advanced by Tick drives blinking faces,
 * timed tiles and the message colour, so look and passage follow one clock. Read and Write share
 * one layout, which lets a saved game begin with a level.
 */
#include "game/Level.h"

#include <cstring>
#include <vector>

#include "core/Debug.h"
#include "core/IOStream.h"
#include "core/PrintBuffer.h"
#include "game/GameServices.h"
#include "game/Player.h"
#include "game/TextScreen.h"

namespace Game {

namespace {

constexpr char kLevelName[] = "Level Name";

}  // namespace

CLevel::CLevel() {
  SetDefault(Tile::Empty);
  Init(MapWidth, MapHeight);
  for (int i = 0; i < 20; ++i) SetField(i, i, Tile::Wall);
  SetField(7, 4, Tile::Heart);
}

CLevel::~CLevel() = default;

void CLevel::Tick() {
  // 768 is a multiple of 64, 16 and 8, so the timed phase, the message colours and the blinking
  // faces run on without a jump when the counter wraps.
  counter_ = (counter_ + 1) % 768;
  if (messageTicks_ > 0) --messageTicks_;
}

void CLevel::SetMessage(const std::string& text) {
  message_ = text;
  messageTicks_ = MessageSteps;
}

int CLevel::Count(int code) const {
  int count = 0;
  for (size_t i = 0; i < CellCount(); ++i) count += Cells()[i] == code ? 1 : 0;
  return count;
}

void CLevel::Display(int scrollX, int scrollY) {
  Screen().FillArea(0, 0, CTextScreen::Columns, CTextScreen::Rows, 32, 0, 3);
  // Scrolling need not stop on a tile edge: at scrollX 5 the first tile is 1, drawn from column
  // -1. The loops go one tile past the last visible one, and DrawTile passes such positions on
  // unclipped.
  for (int i = scrollX / 4; i <= (scrollX + 79) / 4 + 1; ++i)
    for (int j = scrollY / 2; j <= (scrollY + 23) / 2 + 1; ++j) DrawTile(Field(i, j), 4 * i - scrollX, 2 * j - scrollY);
  if (messageTicks_ > 0) {
    static constexpr uint8_t kBlink[4] = {8, 7, 15, 7};
    const int length = static_cast<int>(message_.size());
    // The text is centred, so 16 letters start at column 32, and its colour changes every 4 steps
    // in a cycle of 16.
    Screen().PrintString((80 - length) / 2, 3, message_.c_str(), kBlink[(counter_ % 16) / 4], 0);
  }
}

// The table gives the tile's look; the level's counter, phase and switch
// state pick the face it shows.
void CLevel::DrawTile(int code, int x, int y) {
  const Tile::Look& look = Tile::Of(code).look;
  bool second = false;
  switch (look.shows) {
    case Tile::Shows::Nothing: return;
    case Tile::Shows::Steady: break;
    case Tile::Shows::Blinking: second = counter_ % 8 >= 4; break;
    case Tile::Shows::Switched: second = switchState_; break;
    // Passable reads the same phase, so a timed tile's face and its passage change on the same
    // step.
    case Tile::Shows::Timed: second = Tile::TimedSolid(code, Phase()); break;
  }
  const Tile::Face& face = second ? look.second : look.first;
  CTextScreen& screen = Screen();
  for (int i = 0; i < 8; ++i) {
    const Tile::Cell& cell = face[static_cast<size_t>(i)];
    // The face is stored row by row: entry 5 is column 1 of the lower row. Glyph 0 leaves on the
    // screen what was drawn there before.
    if (cell.glyph != 0) screen.PutChar(x + i % 4, y + i / 4, cell.glyph, cell.foreground, cell.background);
  }
}

namespace {

// The tiles that give the player a key or a power for good, once taken.
struct Pickup {
  int code;
  // Points to the player's flag that is set, so one loop serves every entry.
  bool CPlayer::*gained;
  const char* message;
};
// ApplyEffect searches this table only for the codes in its shared case, so a new entry needs its
// case label there too.
constexpr Pickup kPickups[] = {
    {Tile::RedKey, &CPlayer::redKey, "Red Key collected!"},
    {Tile::GreenKey, &CPlayer::greenKey, "Green Key collected!"},
    {Tile::BlueKey, &CPlayer::blueKey, "Blue Key collected!"},
    {Tile::PipePowerUp, &CPlayer::pipesEnabled, "Pipes are enabled!"},
    {Tile::AntiGravityPowerUp, &CPlayer::antiGravity, "Anti-Gravity uplift enabled!"},
    {Tile::HeartRadar, &CPlayer::radar, "Heart Radar activated!"},
};

}  // namespace

// Effects happen while the strip is still being tested: a heart under it is taken even if a later
// tile then blocks the step.
int CLevel::ApplyEffect(CGameObject* object, int tileX, int tileY, int code, int dx) {
  auto* player = dynamic_cast<CPlayer*>(object);
  if (player == nullptr) return code;
  // Changes the captured code as well as the map, so the caller judges the tile as empty and the
  // same step can go through.
  auto take = [&] {
    SetField(tileX, tileY, Tile::Empty);
    code = Tile::Empty;
    PlaySound(SoundId().pickup);
  };
  if (Tile::IsDeadly(code)) player->dead = true;
  switch (code) {
    case Tile::Heart:
      ++player->hearts;
      take();
      break;
    // A strip visits a tile once however many of its cells lie on it, so one switch tile flips
    // once per probe.
    case Tile::Switch: switchState_ = !switchState_; break;
    case Tile::RedKey:
    case Tile::GreenKey:
    case Tile::BlueKey:
    case Tile::PipePowerUp:
    case Tile::AntiGravityPowerUp:
    case Tile::HeartRadar:
      for (const Pickup& pickup : kPickups) {
        if (pickup.code != code) continue;
        player->*pickup.gained = true;
        take();
        SetMessage(pickup.message);
        break;
      }
      break;
    // The key stays with the player.
    case Tile::RedDoor:
    case Tile::GreenDoor:
    case Tile::BlueDoor:
      if (player->KeysOf(Tile::Of(code).openedBy) > 0) take();
      break;
    case Tile::CrumblingWall:
      // Only a sideways probe breaks the wall; from above or below it stays.
      if (dx != 0) take();
      break;
    case Tile::Shrinker:
      // The top row stays in place: a figure in rows 10 to 13 is left in rows 10 and 11.
      if (player->height == 4) player->height = 2;
      break;
    case Tile::Grower:
      if (player->height == 2) {
        player->height = 4;
        // Moves the top up so that the feet stay: rows 10 and 11 become rows 8 to 11.
        player->y -= 2;
      }
      break;
    case Tile::GreyKey:
      take();
      ++player->greyKeys;
      SetMessage(Misc::FormatToBuffer("You now have %d grey keys!", player->greyKeys));
      break;
    case Tile::GreyDoor:
      if (player->greyKeys > 0) {
        --player->greyKeys;
        // One key opens the whole unbroken column of door tiles. With doors at rows 5, 6 and 7 and
        // a touch at 6, the loops clear 5 and 7, and take clears 6.
        for (int j = tileY - 1; Field(tileX, j) == Tile::GreyDoor; --j) SetField(tileX, j, Tile::Empty);
        for (int j = tileY + 1; Field(tileX, j) == Tile::GreyDoor; ++j) SetField(tileX, j, Tile::Empty);
        take();
        SetMessage(Misc::FormatToBuffer("You have %d grey keys left!", player->greyKeys));
      }
      break;
    case Tile::GoldHeart:
      take();
      ++player->goldHearts;
      // Only a request: the play session saves once the player stands free.
      player->saveRequest = true;
      SetMessage("Gold Heart collected!");
      break;
    default: break;
  }
  return code;
}

bool CLevel::Passable(const CGameObject* object, int code, int y, int dy) const {
  const Tile::Info& tile = Tile::Of(code);
  // Tiles are 2 rows high, so an even row is a tile's top. Stepping down into row 6 can be stopped
  // by a platform, but row 7 is already inside it and lets the player fall on.
  const bool downIntoTop = dy == 1 && y % 2 == 0;
  switch (tile.passage) {
    case Tile::Passage::Open: return true;
    case Tile::Passage::Solid: return false;
    case Tile::Passage::WhileClimbing: {
      const auto* player = dynamic_cast<const CPlayer*>(object);
      return player != nullptr && player->climbing;
    }
    case Tile::Passage::SwitchOff: return !switchState_;
    case Tile::Passage::SwitchOn: return switchState_;
    case Tile::Passage::OneWay: return !downIntoTop;
    case Tile::Passage::TimedBlock: return !Tile::Within(tile.timed, Phase());
    case Tile::Passage::TimedPlatform: return !(downIntoTop && Tile::Within(tile.timed, Phase()));
  }
  return false;
}

bool CLevel::CanMove(CGameObject* object, int x, int y, int width, int height, int dx, int dy) {
  const bool isPlayer = object != nullptr && object->type == CGameObject::PlayerType;
  // Rounded down, so a strip reaching left of or above the map finds a tile
  // outside it (a division toward zero would put cells -1 to -3 in tile 0).
  auto down = [](int value, int by) { return value >= 0 ? value / by : -((-value + by - 1) / by); };
  // The last cell is x + width - 1: a strip from cell 6, 3 wide, covers cells 6 to 8 and so tiles
  // 1 and 2.
  for (int i = down(x, 4); i <= down(x + width - 1, 4); ++i)
    for (int j = down(y, 2); j <= down(y + height - 1, 2); ++j) {
      int tx = i, ty = j;
      AdjustCoords(tx, ty);
      if (!Inside(tx, ty)) return false;
      int code = Field(tx, ty);
      if (isPlayer) {
        // A ladder in a wall lets a climbing player through at once.
        if (code == Tile::WallLadder) {
          const auto* player = dynamic_cast<const CPlayer*>(object);
          if (player != nullptr && player->climbing) continue;
        }
        code = ApplyEffect(object, tx, ty, code, dx);
      }
      if (!Passable(object, code, y, dy)) return false;
    }
  return true;
}

// A file cut short gives the whole cells it holds, in map order; the other
// cells keep what they held, so a map that is saved again loses nothing the
// file had.
bool CLevel::Read(IIOStream& stream, const char* what) {
  auto cut = [&](const char* why) {
    LogErrorToViewer("Level %s cut short: %s\n", what, why);
    return false;
  };
  // A map of the right size is not set up again, because its old cells must survive a short file.
  if (CellCount() != static_cast<size_t>(MapWidth) * MapHeight) Init(MapWidth, MapHeight);
  uint32_t length = 0;
  if (stream.ReadBlock(&length, 4) != 4) return cut("the file ends before the level name");
  char skip[256];
  // The length comes from the file, so the name is skipped through a fixed buffer: 600 bytes go as
  // 256, 256 and 88.
  for (uint32_t left = length; left > 0;) {
    const uint32_t part = left < sizeof skip ? left : static_cast<uint32_t>(sizeof skip);
    if (stream.ReadBlock(skip, part) != part) return cut("the file ends inside the level name");
    left -= part;
  }
  std::vector<int32_t> cells(static_cast<size_t>(MapWidth) * MapHeight);
  const uint32_t got = stream.ReadBlock(cells.data(), CellBytes);
  // Copies whole cells only: 10 bytes read give 8 bytes, two tiles.
  std::memcpy(Cells(), cells.data(), got / 4 * 4);
  if (got != CellBytes) return cut("the file ends before the whole map; the tiles after its end are kept");
  return true;
}

bool CLevel::Write(IIOStream& stream) const {
  // The closing zero of the array is not counted, which leaves 10.
  const uint32_t length = sizeof kLevelName - 1;
  bool ok = stream.WriteBlock(&length, 4) == 4;
  ok = ok && stream.WriteBlock(kLevelName, length) == static_cast<int>(length);
  // A map of another size is not written, since Read expects exactly CellBytes after the name.
  ok = ok && CellCount() * 4 == CellBytes && stream.WriteBlock(Cells(), CellBytes) == static_cast<int>(CellBytes);
  return ok;
}

}  // namespace Game
