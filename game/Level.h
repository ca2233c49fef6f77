// The game's map: 400 by 400 tiles, each drawn as 4 by 2 text cells, with the
// animation counter, the switch state and the one-line message; it draws the
// visible part and decides every step taken on it.
#pragma once

#include <cstdint>
#include <string>

#include "game/TileCodes.h"
#include "game/TileLayer2D.h"

class IIOStream;

namespace Game {

class CGameObject;

class CLevel : public Vek::Gamebase::TileLayer2D<int> {
 public:
  static constexpr int MapWidth = 400;
  static constexpr int MapHeight = 400;
  static constexpr uint32_t CellBytes = MapWidth * MapHeight * 4;
  static constexpr int MessageSteps = 100;

  // The placeholder map: a diagonal of 20 walls from tile (0, 0) and one
  // heart at tile (7, 4).
  CLevel();
  CLevel(const CLevel&) = default;
  CLevel& operator=(const CLevel&) = default;
  ~CLevel() override;

  // One logic step: the counter runs from 0 to 767, the message expires.
  void Tick();
  void Display(int scrollX, int scrollY);
  void DrawTile(int code, int x, int y);
  // The move and pick-up rules for a step whose probe strip is the given
  // cells; true when every tile under it lets the step through.
  bool CanMove(CGameObject* object, int x, int y, int width, int height, int dx, int dy);

  // A level file at the stream's position: u32 name length, the name
  // (skipped), 400 x 400 tile codes. Every code is taken (those without a
  // look draw nothing and block). A file that ends early gives the whole
  // tiles it holds, keeps the others as they were, and answers false with a
  // log line.
  bool Read(IIOStream& stream, const char* what);
  // u32 10, "Level Name", the cells; false when not every byte was written.
  bool Write(IIOStream& stream) const;

  void SetMessage(const std::string& text);
  const std::string& Message() const { return message_; }
  int MessageTicks() const { return messageTicks_; }
  int Counter() const { return counter_; }
  void SetCounter(int counter) { counter_ = counter; }
  int Phase() const { return counter_ % 64; }
  bool SwitchState() const { return switchState_; }
  void SetSwitchState(bool state) { switchState_ = state; }
  // Tiles of the code in the whole map.
  int Count(int code) const;

 private:
  // Carries out what the tile does to the player probing it; answers the
  // code the tile counts as from then on (empty once taken away).
  int ApplyEffect(CGameObject* object, int tileX, int tileY, int code, int dx);
  bool Passable(const CGameObject* object, int code, int y, int dy) const;

  int counter_ = 0;
  bool switchState_ = false;
  std::string message_;
  int messageTicks_ = 0;
};

}  // namespace Game
