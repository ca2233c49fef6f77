// What the play state plays: the map, the player and the other objects, the
// heart totals, scrolling, the automatic save and the heart radar, and the
// save file "save.dat".
#pragma once

#include <string>
#include <vector>

#include "game/Level.h"
#include "game/Player.h"

namespace Game {

// The player's part of the save file, after the level: 32-bit values in the
// order of the fields, flags as 0 or 1.
struct SaveRecord {
  int32_t x = 0, y = 0;  // cells of the top left corner; the body lies on the map
  int32_t antiGravity = 0;
  int32_t pipesEnabled = 0;
  int32_t redKey = 0, greenKey = 0, blueKey = 0;
  int32_t greyKeys = 0;    // up to the grey keys gone from the saved map
  int32_t hearts = 0;      // up to the map's hearts
  int32_t width = 0;       // 3
  int32_t height = 0;      // 4, or 2 when small
  int32_t goldHearts = 0;  // up to the map's gold hearts
  int32_t radar = 0;

  static SaveRecord Of(const CPlayer& player);
  void ApplyTo(CPlayer& player) const;
  // Every field within its range, the counts up to the most the game's map holds.
  bool InRange(int mostHearts, int mostGoldHearts, int mostGreyKeys) const;
  // The figure's body (within the map) lies only on tiles a figure can be in:
  // none that blocks every step.
  bool FreeOn(const CLevel& level) const;
};
static_assert(sizeof(SaveRecord) == 13 * sizeof(int32_t), "thirteen values without fill");

class CPlaySession {
 public:
  // Save file: a level file followed by the save record, whose values lie
  // from SaveRecordAt on in the order of its fields.
  static constexpr uint32_t SaveRecordAt = 4 + 10 + CLevel::CellBytes;
  static constexpr uint32_t SaveFileSize = SaveRecordAt + sizeof(SaveRecord);
  static constexpr int StartX = 20;
  static constexpr int StartY = 4;

  // The player at (20, 4) on the played map of resource 109; the totals
  // count its hearts and gold hearts.
  CPlaySession();
  // Copies the objects too, so two sessions never own the same one.
  CPlaySession(const CPlaySession& other);
  CPlaySession& operator=(const CPlaySession&) = delete;
  virtual ~CPlaySession();

  // Reads the level file at the stream's position and counts its hearts.
  bool ReadLevel(IIOStream& stream, const char* what);
  // One logic step.
  void Step();
  void Draw();

  // "save.dat" in the application folder, or the named file.
  bool SaveGame(const std::string& path);
  bool LoadGame(const std::string& path);
  static std::string SavePath();
  // A save record at the stream's start; refused (with a log line, nothing
  // changed) when short, holding values outside their ranges, or at odds
  // with its own map: the figure inside tiles it cannot be in, the hearts
  // (and gold hearts) collected and those left on the map not making the
  // totals of the game's map, or more grey keys held than are gone from the
  // map.
  bool ReadSave(IIOStream& stream, const std::string& what);

  CLevel& Level() { return level_; }
  CPlayer* Player() { return player_; }
  std::vector<CGameObject*>& Objects() { return objects_; }
  int scrollX = 0;
  int scrollY = 0;
  int totalHearts = 0;
  int totalGoldHearts = 0;
  int heartsNearby = 0;
  // Where the automatic save goes.
  std::string savePath = SavePath();

 private:
  void Scroll();
  void CountTotals();

  // Grey keys of the map the game began with: those left on a saved map and
  // those held add up to no more.
  int totalGreyKeys_ = 0;
  CPlayer* player_ = nullptr;
  std::vector<CGameObject*> objects_;
  CLevel level_;
};

}  // namespace Game
