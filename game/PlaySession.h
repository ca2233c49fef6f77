// What the play state plays: the map, the player and the other objects, the
// heart totals, scrolling, the automatic save and the heart radar, and the
// save file "save.dat".
#pragma once

#include <string>
#include <vector>

#include "game/Level.h"
#include "game/Player.h"

namespace Game {

class CPlaySession {
 public:
  // Save file: a level file followed by 13 32-bit values.
  static constexpr uint32_t SaveFileSize = 4 + 10 + CLevel::CellBytes + 13 * 4;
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
  // changed) when short or holding values outside their ranges.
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

  // Grey keys of the map the game began with: more cannot be held.
  int totalGreyKeys_ = 0;
  CPlayer* player_ = nullptr;
  std::vector<CGameObject*> objects_;
  CLevel level_;
};

}  // namespace Game
