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

struct Cell {
  uint8_t glyph, foreground, background;
};

// Draws a row of four cells; a glyph of 0 leaves the cell untouched.
void Row(int x, int y, const Cell (&cells)[4]) {
  for (int i = 0; i < 4; ++i)
    if (cells[i].glyph != 0) Screen().PutChar(x + i, y, cells[i].glyph, cells[i].foreground, cells[i].background);
}

void Row4(int x, int y, Cell cell) { Row(x, y, {cell, cell, cell, cell}); }

void Block(int x, int y, Cell cell) {
  Row4(x, y, cell);
  Row4(x, y + 1, cell);
}

void Heart(int x, int y, bool wide, uint8_t bright, uint8_t dark) {
  if (wide) {
    Row(x, y, {{219, bright, 0}, {220, dark, 3}, {220, dark, 3}, {219, bright, 0}});
    Row(x, y + 1, {{223, dark, 3}, {219, dark, 0}, {219, dark, 0}, {223, dark, 3}});
  } else {
    Row(x, y, {{0, 0, 0}, {219, bright, 0}, {219, bright, 0}, {0, 0, 0}});
    Row(x, y + 1, {{0, 0, 0}, {219, dark, 0}, {219, dark, 0}, {0, 0, 0}});
  }
}

void Frame(int x, int y, uint8_t foreground, uint8_t background, bool doubleLine) {
  if (doubleLine) {
    Row(x, y, {{201, foreground, background}, {205, foreground, background}, {205, foreground, background},
               {187, foreground, background}});
    Row(x, y + 1, {{200, foreground, background}, {205, foreground, background}, {205, foreground, background},
                   {188, foreground, background}});
  }
}

void KeyTile(int x, int y, uint8_t foreground) {
  Row(x, y, {{79, foreground, 3}, {196, foreground, 3}, {203, foreground, 3}, {0, 0, 0}});
}

void Conveyor(int x, int y, uint8_t arrow, bool shifted) {
  const Cell blank{32, 0, 8}, head{arrow, 0, 8};
  if (shifted)
    Row(x, y, {head, blank, head, blank});
  else
    Row(x, y, {blank, head, blank, head});
  Row4(x, y + 1, {219, 4, 0});
}

void Ladder(int x, int y, uint8_t background) {
  const Cell row[4] = {{204, 6, background}, {205, 6, background}, {205, 6, background}, {185, 6, background}};
  Row(x, y, row);
  Row(x, y + 1, row);
}

void TimedBlock(int x, int y, uint8_t digit, bool open) { Block(x, y, open ? Cell{digit, 7, 0} : Cell{177, 7, 0}); }

// A timed tile's digit, 1 to 4 after the first of its kind.
uint8_t TimedDigit(int code, int first) { return static_cast<uint8_t>('1' + code - first); }

}  // namespace

CLevel::CLevel() {
  SetDefault(Tile::Empty);
  Init(MapWidth, MapHeight);
  for (int i = 0; i < 20; ++i) SetField(i, i, Tile::Wall);
  SetField(7, 4, Tile::Heart);
}

CLevel::~CLevel() = default;

void CLevel::Tick() {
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
  for (int i = scrollX / 4; i <= (scrollX + 79) / 4 + 1; ++i)
    for (int j = scrollY / 2; j <= (scrollY + 23) / 2 + 1; ++j) DrawTile(Field(i, j), 4 * i - scrollX, 2 * j - scrollY);
  if (messageTicks_ > 0) {
    static constexpr uint8_t kBlink[4] = {8, 7, 15, 7};
    const int length = static_cast<int>(message_.size());
    Screen().PrintString((80 - length) / 2, 3, message_.c_str(), kBlink[(counter_ % 16) / 4], 0);
  }
}

void CLevel::DrawTile(int code, int x, int y) {
  const int phase = Phase();
  const bool firstFrame = counter_ % 8 < 4;
  switch (code) {
    case Tile::Empty: Block(x, y, {219, 3, 0}); break;
    case Tile::Wall: Block(x, y, {219, 4, 0}); break;
    case Tile::Heart: Heart(x, y, firstFrame, 12, 4); break;
    case Tile::Ladder: Ladder(x, y, 3); break;
    case Tile::WallLadder: Ladder(x, y, 4); break;
    case Tile::Spikes:
      Row(x, y, {{94, 7, 3}, {0, 0, 0}, {94, 12, 3}, {0, 0, 0}});
      Row(x, y + 1, {{179, 7, 3}, {179, 12, 3}, {179, 7, 3}, {179, 7, 3}});
      break;
    case Tile::ConveyorRight: Conveyor(x, y, 62, !firstFrame); break;
    case Tile::ConveyorLeft: Conveyor(x, y, 60, !firstFrame); break;
    case Tile::SwitchDoorA: Frame(x, y, 2, switchState_ ? 4 : 3, true); break;
    case Tile::Switch:
      if (switchState_) {
        Row(x, y, {{201, 15, 4}, {205, 2, 4}, {205, 2, 4}, {187, 2, 4}});
        Row(x, y + 1, {{200, 2, 4}, {205, 2, 4}, {205, 2, 4}, {188, 2, 4}});
      } else {
        Row(x, y, {{218, 15, 4}, {196, 2, 4}, {196, 2, 4}, {191, 2, 4}});
        Row(x, y + 1, {{192, 2, 4}, {196, 2, 4}, {196, 2, 4}, {217, 2, 4}});
      }
      break;
    case Tile::SwitchDoorB: Frame(x, y, 2, switchState_ ? 3 : 4, true); break;
    case Tile::OneWayPlatform: Row4(x, y, {205, 1, 4}); break;
    case Tile::Rope: Row4(x, y, {196, 15, 3}); break;
    case Tile::RedKey: KeyTile(x, y, 4); break;
    case Tile::GreenKey: KeyTile(x, y, 2); break;
    case Tile::BlueKey: KeyTile(x, y, 1); break;
    case Tile::RedDoor: Frame(x, y, 4, 0, true); break;
    case Tile::GreenDoor: Frame(x, y, 2, 0, true); break;
    case Tile::BlueDoor: Frame(x, y, 1, 0, true); break;
    case Tile::CrumblingWall: Block(x, y, {177, 6, 0}); break;
    case Tile::GreenWall: Block(x, y, {177, 2, 0}); break;
    case Tile::BackWall: Block(x, y, {176, 8, 0}); break;
    case Tile::VerticalPipe: {
      const Cell row[4] = {{179, 6, 0}, {177, 6, 0}, {177, 6, 0}, {179, 6, 0}};
      Row(x, y, row);
      Row(x, y + 1, row);
      break;
    }
    case Tile::UpliftField: Block(x, y, {8, 3, 11}); break;
    case Tile::TimedBlock1:
    case Tile::TimedBlock2:
    case Tile::TimedBlock3:
    case Tile::TimedBlock4:
      TimedBlock(x, y, TimedDigit(code, Tile::TimedBlock1), !Tile::BlockClosed(code, phase));
      break;
    case Tile::Shrinker: Block(x, y, {31, 9, 4}); break;
    case Tile::Grower: Block(x, y, {30, 9, 4}); break;
    case Tile::TimedPlatform1:
    case Tile::TimedPlatform2:
    case Tile::TimedPlatform3:
    case Tile::TimedPlatform4:
      Row4(x, y, Tile::TimedSolid(code, phase) ? Cell{205, 2, 4} : Cell{TimedDigit(code, Tile::TimedPlatform1), 8, 0});
      break;
    case Tile::PipePowerUp:
      Row(x, y, {{0, 0, 0}, {79, 14, 3}, {0, 0, 0}, {0, 0, 0}});
      Row(x, y + 1, {{201, 14, 3}, {202, 14, 3}, {187, 14, 3}, {0, 0, 0}});
      break;
    case Tile::AntiGravityPowerUp: Row4(x, y, {30, 0, 11}); break;
    case Tile::GreyKey: KeyTile(x, y, 8); break;
    case Tile::GreyDoor: Frame(x, y, 8, 0, true); break;
    case Tile::HorizontalPipe: Block(x, y, {196, 6, 0}); break;
    case Tile::GoldHeart: Heart(x, y, firstFrame, 14, 6); break;
    case Tile::HeartRadar:
      Row(x, y, {{219, 8, 0}, {220, 0, 3}, {220, 0, 3}, {219, 8, 0}});
      Row(x, y + 1, {{223, 0, 3}, {219, 0, 0}, {219, 0, 0}, {223, 0, 3}});
      break;
    default: break;
  }
}

namespace {

// The tiles that give the player a key or a power for good, once taken.
struct Pickup {
  int code;
  bool CPlayer::*gained;
  const char* message;
};
constexpr Pickup kPickups[] = {
    {Tile::RedKey, &CPlayer::redKey, "Red Key collected!"},
    {Tile::GreenKey, &CPlayer::greenKey, "Green Key collected!"},
    {Tile::BlueKey, &CPlayer::blueKey, "Blue Key collected!"},
    {Tile::PipePowerUp, &CPlayer::pipesEnabled, "Pipes are enabled!"},
    {Tile::AntiGravityPowerUp, &CPlayer::antiGravity, "Anti-Gravity uplift enabled!"},
    {Tile::HeartRadar, &CPlayer::radar, "Heart Radar activated!"},
};

}  // namespace

void CLevel::Effect(CGameObject* object, int tileX, int tileY, int& code, int dx) {
  auto* player = dynamic_cast<CPlayer*>(object);
  if (player == nullptr) return;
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
      if (dx != 0) take();
      break;
    case Tile::Shrinker:
      if (player->height == 4) player->height = 2;
      break;
    case Tile::Grower:
      if (player->height == 2) {
        player->height = 4;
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
        for (int j = tileY - 1; Field(tileX, j) == Tile::GreyDoor; --j) SetField(tileX, j, Tile::Empty);
        for (int j = tileY + 1; Field(tileX, j) == Tile::GreyDoor; ++j) SetField(tileX, j, Tile::Empty);
        take();
        SetMessage(Misc::FormatToBuffer("You have %d grey keys left!", player->greyKeys));
      }
      break;
    case Tile::GoldHeart:
      take();
      ++player->goldHearts;
      player->saveRequest = true;
      SetMessage("Gold Heart collected!");
      break;
    default: break;
  }
}

bool CLevel::Passable(const CGameObject* object, int code, int y, int dy) const {
  const Tile::Info& tile = Tile::Of(code);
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
        Effect(object, tx, ty, code, dx);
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
  if (CellCount() != static_cast<size_t>(MapWidth) * MapHeight) Init(MapWidth, MapHeight);
  uint32_t length = 0;
  if (stream.ReadBlock(&length, 4) != 4) return cut("the file ends before the level name");
  char skip[256];
  for (uint32_t left = length; left > 0;) {
    const uint32_t part = left < sizeof skip ? left : static_cast<uint32_t>(sizeof skip);
    if (stream.ReadBlock(skip, part) != part) return cut("the file ends inside the level name");
    left -= part;
  }
  std::vector<int32_t> cells(static_cast<size_t>(MapWidth) * MapHeight);
  const uint32_t got = stream.ReadBlock(cells.data(), CellBytes);
  std::memcpy(Cells(), cells.data(), got / 4 * 4);
  if (got != CellBytes) return cut("the file ends before the whole map; the tiles after its end are kept");
  return true;
}

bool CLevel::Write(IIOStream& stream) const {
  const uint32_t length = sizeof kLevelName - 1;
  bool ok = stream.WriteBlock(&length, 4) == 4;
  ok = ok && stream.WriteBlock(kLevelName, length) == static_cast<int>(length);
  ok = ok && CellCount() * 4 == CellBytes && stream.WriteBlock(Cells(), CellBytes) == static_cast<int>(CellBytes);
  return ok;
}

}  // namespace Game
