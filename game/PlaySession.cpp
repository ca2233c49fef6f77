/*
 * Runs one game: the map, the objects on it, the totals to reach and the saved game. Step ticks
 * the map, settles contacts, updates the objects and then derives scrolling, the end of the game,
 * a pending save and the radar count, which Draw shows. The object list owns its objects, and
 * player_ points at one of them. A save is a level file followed by a SaveRecord, and loading
 * checks it against the totals counted when the level was read.
 */
#include "game/PlaySession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/AppPath.h"
#include "core/Debug.h"
#include "core/FileStream.h"
#include "core/ResourceStream.h"
#include "game/GameServices.h"
#include "game/TextScreen.h"
#include "game/WholeFile.h"
#include "platform/Resource.h"

namespace Game {

namespace {

constexpr int kPlayedMapResource = 109;

}  // namespace

SaveRecord SaveRecord::Of(const CPlayer& p) {
  // The initialisers must keep the order in which the record declares its fields. Flags are stored
  // as 0 or 1, the two values InRange accepts.
  return {.x = p.x,
          .y = p.y,
          .antiGravity = p.antiGravity,
          .pipesEnabled = p.pipesEnabled,
          .redKey = p.redKey,
          .greenKey = p.greenKey,
          .blueKey = p.blueKey,
          .greyKeys = p.greyKeys,
          .hearts = p.hearts,
          .width = p.width,
          .height = p.height,
          .goldHearts = p.goldHearts,
          .radar = p.radar};
}

// Expects a record that InRange has accepted. Motion flags such as standing or climbing are not in
// the record and stay as the player has them.
void SaveRecord::ApplyTo(CPlayer& p) const {
  p.x = x;
  p.y = y;
  p.antiGravity = antiGravity != 0;
  p.pipesEnabled = pipesEnabled != 0;
  p.redKey = redKey != 0;
  p.greenKey = greenKey != 0;
  p.blueKey = blueKey != 0;
  p.greyKeys = greyKeys;
  p.hearts = hearts;
  p.width = width;
  p.height = height;
  p.goldHearts = goldHearts;
  p.radar = radar != 0;
}

// For a figure 3 wide and 4 high, x may run from 0 to 1597 and y from 0 to 796, which keeps the
// whole body on the map.
bool SaveRecord::InRange(int mostHearts, int mostGoldHearts, int mostGreyKeys) const {
  auto flag = [](int32_t value) { return value == 0 || value == 1; };
  auto within = [](int32_t value, int32_t highest) { return value >= 0 && value <= highest; };
  // The size first: the position's ranges are reckoned from it.
  return width == 3 && (height == 2 || height == 4) && within(x, CLevel::MapWidth * 4 - width) &&
         within(y, CLevel::MapHeight * 2 - height) && flag(antiGravity) && flag(pipesEnabled) && flag(redKey) &&
         flag(greenKey) && flag(blueKey) && within(greyKeys, mostGreyKeys) && within(hearts, mostHearts) &&
         within(goldHearts, mostGoldHearts) && flag(radar);
}

// Call it after InRange: plain division finds the right tiles only for positions that are not
// negative. Only solid passage refuses; tiles that depend on the switch or the clock are let
// through.
bool SaveRecord::FreeOn(const CLevel& level) const {
  for (int i = x / 4; i <= (x + width - 1) / 4; ++i)
    for (int j = y / 2; j <= (y + height - 1) / 2; ++j)
      if (Tile::Of(level.Field(i, j)).passage == Tile::Passage::Solid) return false;
  return true;
}

CPlaySession::CPlaySession() {
  player_ = new CPlayer();
  player_->x = StartX;
  player_->y = StartY;
  // From here the list owns the player, and the destructor frees it with the rest.
  objects_.push_back(player_);
  MemoryStream map = Win::Helpers::ResourceToStream(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kPlayedMapResource),
                                                    "WAVE");
  // Totals are counted even when the read fails, so they fit whatever map is then in place.
  ReadLevel(map, "resource 109");
}

CPlaySession::CPlaySession(const CPlaySession& other)
    : scrollX(other.scrollX),
      scrollY(other.scrollY),
      totalHearts(other.totalHearts),
      totalGoldHearts(other.totalGoldHearts),
      heartsNearby(other.heartsNearby),
      totalGreyKeys_(other.totalGreyKeys_),
      level_(other.level_) {
  for (CGameObject* object : other.objects_) {
    CGameObject* copy = object->Copy();
    // player_ must point at this session's own copy, since the original is deleted with the other
    // session.
    if (object == other.player_) player_ = static_cast<CPlayer*>(copy);
    objects_.push_back(copy);
  }
}

CPlaySession::~CPlaySession() {
  for (CGameObject* object : objects_) delete object;
}

// Must run on a map from which nothing has been taken. Loading a save does not recount, because
// its map lacks the hearts already collected.
void CPlaySession::CountTotals() {
  totalHearts = level_.Count(Tile::Heart);
  totalGoldHearts = level_.Count(Tile::GoldHeart);
  totalGreyKeys_ = level_.Count(Tile::GreyKey);
}

bool CPlaySession::ReadLevel(IIOStream& stream, const char* what) {
  const bool ok = level_.Read(stream, what);
  CountTotals();
  return ok;
}

void CPlaySession::Scroll() {
  // Keeps the player 39 columns from the left edge until the map ends: x 100 gives 61, x 10 gives
  // 0, and the highest value is 1520.
  scrollX = std::clamp(player_->x - 39, 0, CLevel::MapWidth * 4 - 80);
  scrollY = std::clamp(player_->y - 12, 0, CLevel::MapHeight * 2 - 24);
}

void CPlaySession::Step() {
  level_.Tick();
  for (CGameObject* a : objects_) {
    if (a->type != CGameObject::PlayerType || a->dead) continue;
    for (CGameObject* b : objects_) {
      if (b->type == CGameObject::InertType || b->dead) continue;
      const float dx = static_cast<float>(a->x - b->x), dy = static_cast<float>(a->y - b->y);
      // Sizes are diameters, so half their sum is the touching distance: sizes 4 and 2 touch below
      // 3 cells, not at exactly 3. The object is only marked here, as deleting it would disturb
      // the loops over the list.
      if (std::sqrt(dx * dx + dy * dy) < static_cast<float>(a->Size() + b->Size()) * 0.5f &&
          b->type == CGameObject::CatchableType)
        b->dead = true;
    }
  }
  for (size_t i = 0; i < objects_.size();) {
    CGameObject* object = objects_[i];
    object->Update(level_);
    // Tested after Update, because the player's own move can reach a deadly tile.
    if (object->dead) {
      if (object == player_) {
        // The player is put back at the start, not deleted, and keeps hearts, keys and powers.
        player_->x = StartX;
        player_->y = StartY;
        player_->standing = player_->climbing = player_->onRope = player_->jumping = false;
        player_->dead = false;
        PlaySound(SoundId().death);
      } else {
        delete object;
        objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
        // The next object has moved into slot i, so the index must not advance.
        continue;
      }
    }
    ++i;
  }
  if (player_ != nullptr) {
    Scroll();
    if (player_->hearts == totalHearts && player_->goldHearts == totalGoldHearts) QueueChangeState("GSDone");
  }
  if (Keys().ReleasedKeyPressed(Key::Escape)) QueueChangeState("GSMenu");
  // The request waits until the player stands free, since the record has no room for climbing,
  // jumping or pipe travel.
  if (player_ != nullptr && player_->saveRequest && player_->standing && !player_->InPipe() && !player_->climbing &&
      !player_->onRope && !player_->uplift && !player_->jumping) {
    const bool saved = SaveGame(savePath);
    // Cleared after a failed save too, so each request is tried once and not on every step.
    player_->saveRequest = false;
    level_.SetMessage(saved ? "Game saved!" : "Game not saved!");
  }
  if (player_ != nullptr && player_->radar) {
    int count = 0;
    const int cx = player_->x / 4, cy = player_->y / 2;
    // Covers 41 by 25 tiles around the tile of the player's top left cell.
    for (int i = cx - 20; i <= cx + 20; ++i)
      for (int j = cy - 12; j <= cy + 12; ++j) count += Tile::IsHeart(level_.Field(i, j)) ? 1 : 0;
    heartsNearby = count;
  }
}

void CPlaySession::Draw() {
  level_.Display(scrollX, scrollY);
  for (CGameObject* object : objects_) object->Display(scrollX, scrollY);
  if (player_ == nullptr) return;
  CTextScreen& screen = Screen();
  // Filled after the map and objects, because the map's extra tile row can reach into row 24.
  screen.FillArea(0, 24, 80, 1, 32, 0, 8);
  char text[128];
  std::snprintf(text, sizeof text, "Hearts: %4d/%4d  Gold Hearts: %2d/%2d   ", player_->hearts, totalHearts,
                player_->goldHearts, totalGoldHearts);
  screen.PrintString(0, 24, text, 0, 8);
  if (player_->radar) {
    std::snprintf(text, sizeof text, "Hearts nearby: %3d", heartsNearby);
    // The totals text fills exactly 40 columns while its numbers fit their widths, so this starts
    // right behind it.
    screen.PrintString(40, 24, text, 0, 8);
  }
}

std::string CPlaySession::SavePath() { return Misc::AppFilePath("save.dat").CStr(); }

bool CPlaySession::SaveGame(const std::string& path) {
  if (player_ == nullptr || !player_->standing) return false;
  return Vek::IO::ReplaceFileWhole(Vek::string(path.c_str()), [this](IIOStream& file) {
    const SaveRecord record = SaveRecord::Of(*player_);
    // The record directly follows the cells, where ReadSave expects it. A false result reports the
    // failed write to ReplaceFileWhole.
    return level_.Write(file) && file.WriteBlock(&record, sizeof record) == static_cast<int>(sizeof record);
  });
}

bool CPlaySession::ReadSave(IIOStream& file, const std::string& path) {
  auto refuse = [&](const char* why) {
    LogErrorToViewer("Save file %s refused: %s\n", path.c_str(), why);
    return false;
  };
  uint32_t length = 0;
  if (file.ReadBlock(&length, 4) != 4) return refuse("it is shorter than a saved game");
  // Added up in 64 bits, so a huge name length cannot wrap around and pass the test.
  if (file.GetSize() < uint64_t{4} + length + CLevel::CellBytes + sizeof(SaveRecord))
    return refuse("it is shorter than a saved game");
  // Back to the start, because the level's Read takes the name length itself.
  file.SetPosition(0, 0);
  // Everything is read into a copy, so a refused file leaves the running game as it was.
  CLevel level(level_);
  if (!level.Read(file, path.c_str())) return false;
  SaveRecord record;
  if (file.ReadBlock(&record, sizeof record) != sizeof record) return refuse("it is shorter than a saved game");
  if (!record.InRange(totalHearts, totalGoldHearts, totalGreyKeys_))
    return refuse("it holds values outside their ranges");
  // Each heart is either held or still on the map: with a total of 50, a record of 12 needs 38
  // left there.
  if (record.hearts + level.Count(Tile::Heart) != totalHearts ||
      record.goldHearts + level.Count(Tile::GoldHeart) != totalGoldHearts)
    return refuse("the hearts it counts and those left on its map do not make the game's totals");
  // A grey key is held from its pick-up until a door takes it, so no more
  // are held than have gone from the map.
  if (record.greyKeys + level.Count(Tile::GreyKey) > totalGreyKeys_)
    return refuse("it holds more grey keys than have gone from its map");
  if (!record.FreeOn(level)) return refuse("the figure stands inside tiles it cannot be in");
  // The copy still has the running map's counter, switch state and message, which the file does
  // not hold.
  level_ = level;
  record.ApplyTo(*player_);
  return true;
}

bool CPlaySession::LoadGame(const std::string& path) {
  if (player_ == nullptr) return false;
  Vek::IO::FileStream file(path.c_str(), 1);
  if (!file.IsOpen()) return false;
  const bool ok = ReadSave(file, path);
  file.Close();
  // Sets the view at once, so a Draw before the next Step already shows the loaded position.
  if (ok) Scroll();
  return ok;
}

}  // namespace Game
